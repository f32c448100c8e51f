// Every input in this folder once made a reader misbehave (most were found by the fuzz targets in
// fuzz/). Each is a named case that must be refused, quickly and without a large allocation,
// by the reader its name calls for: a picture reader by its extension, the index loader (".idx"),
// the language file (".lang"), the cross-fade's mosaic reader (names beginning "mosaic-"), or
// the row readers that bring a mosaic of any format back band by band (".rows." before the
// extension). A sound picture that once made a reader misbehave (a leak, say) carries ".loads."
// before its extension and must load. Add a file here for every fault found, named after what it does. The
// bombs of Bombs.cpp, too large to keep, are made by the test and read the same way; those whose picture is
// sound must be read, as quickly.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Bombs.h"
#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "engine/crossfade/WholeBmpMosaic.h"
#include "engine/database/IndexLoading.h"
#include "imaging/MosaicReader.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/PathNames.h"
namespace pixadra {
namespace {

std::vector<std::string> Crashers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PIXADRA_SOURCE_DIR "/tests/crashers")) {
        const std::string name = entry.path().filename().string();
        if (UpperExtension(name) != ".CPP" && UpperExtension(name) != ".H") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

// Reads `path` as its name says, within the time and the largest allocation the faults once
// exceeded by far; a picture must load when `readable`, else be refused with a reason.
void ReadsQuicklyAndSmall(Session& session, const std::string& path, bool readable) {
    const std::string name = FileNameOf(path);
    const std::string extension = UpperExtension(name);
    const auto start = std::chrono::steady_clock::now();
    testing::LargestAllocation largest;
    if (extension == ".IDX") {
        try {
            LoadDataBase(session, path.substr(0, path.size() - 4));
        } catch (const PixadraError&) {
        }
    } else if (extension == ".LANG") {
        if (LoadLanguageFileFrom(session.messages, path)) GetLanguageWord(session.messages, "Const", "OK");
    } else {
        Bitmap bitmap;
        PictureLoadFailure failure;
        const bool mosaic = name.rfind("mosaic-", 0) == 0;
        const bool loaded = mosaic ? LoadMosaic(path, bitmap, &failure)
                                   : LoadPicture(path, bitmap, &failure, session.pictureCeiling);
        EXPECT_EQ(loaded, readable) << failure.message;
        if (!readable) {
            EXPECT_NE(failure.message, "") << "refused for a reason that names the file";
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for a loaded machine and the sanitizers; the faults took many seconds.
    EXPECT_LT(seconds, 2.0);
    EXPECT_LT(largest.Bytes(), std::size_t{64} << 20);
}

// Reads `path` row by row as the cross-fade reads a mosaic, which must fail as quickly and small.
void RowsAreRefusedQuicklyAndSmall(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    testing::LargestAllocation largest;
    EXPECT_THROW(
        {
            const auto reader = OpenMosaicReader(path, kDefaultPictureCeiling);
            std::vector<uint8_t> row(static_cast<std::size_t>(reader->Width()) * 3);
            for (int y = 0; y < reader->Height(); ++y) reader->ReadRows(row.data(), row.size(), 1);
        },
        PixadraError);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_LT(largest.Bytes(), std::size_t{64} << 20);
}

class Crasher : public ::testing::TestWithParam<std::string> {
  protected:
    testing::TestSession session;
    testing::TempFolder folder_;
    testing::ScriptedDialogs dialogs_{session.messages};
};

TEST_P(Crasher, IsRefusedQuicklyWithoutALargeAllocation) {
    const std::string source = std::string(PIXADRA_SOURCE_DIR "/tests/crashers/") + GetParam();
    if (GetParam().find(".rows.") != std::string::npos) {
        RowsAreRefusedQuicklyAndSmall(source);
        return;
    }
    // The index loader takes the database's path; the crasher goes there as its index.
    const std::string path = UpperExtension(GetParam()) == ".IDX" ? folder_.File("crasher.idx") : source;
    if (path != source) std::filesystem::copy_file(source, path);
    ReadsQuicklyAndSmall(session, path, GetParam().find(".loads.") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Folder, Crasher, ::testing::ValuesIn(Crashers()), CaseName);

class Bomb : public Crasher {};

TEST_P(Bomb, IsReadOrRefusedQuicklyWithoutALargeAllocation) {
    for (const testing::Bomb& bomb : testing::Bombs()) {
        if (bomb.name != GetParam()) continue;
        const std::string path = folder_.File(bomb.name);
        testing::WriteBytes(path, bomb.make());
        if (bomb.name.find(".rows.") != std::string::npos)
            RowsAreRefusedQuicklyAndSmall(path);
        else
            ReadsQuicklyAndSmall(session, path, bomb.readable);
    }
}

std::vector<std::string> BombNames() {
    std::vector<std::string> names;
    for (const testing::Bomb& bomb : testing::Bombs()) names.push_back(bomb.name);
    return names;
}

INSTANTIATE_TEST_SUITE_P(Made, Bomb, ::testing::ValuesIn(BombNames()), CaseName);

}  // namespace
}  // namespace pixadra
