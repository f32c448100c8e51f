// Every input in this folder once made a reader misbehave (most were found by the fuzz targets in
// fuzz/). Each is a named case that must be refused, quickly and without a large allocation,
// by the reader its extension names: a picture reader, the index loader (".idx") or the
// language file (".lang"); a name with ".rows." before its extension goes to the row readers
// that bring a mosaic back for the cross-fade. Add a file here for every fault found, named
// after what it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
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
        if (UpperExtension(name) != ".CPP") names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string CaseName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name;
    for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class Crasher : public ::testing::TestWithParam<std::string> {
  protected:
    testing::TestSession session;
    testing::TempFolder folder_;
    testing::ScriptedDialogs dialogs_{session.messages};
};

TEST_P(Crasher, IsRefusedQuicklyWithoutALargeAllocation) {
    const std::string source = std::string(PIXADRA_SOURCE_DIR "/tests/crashers/") + GetParam();
    const std::string extension = UpperExtension(GetParam());
    const auto start = std::chrono::steady_clock::now();
    testing::LargestAllocation largest;
    if (extension == ".IDX") {
        std::filesystem::copy_file(source, folder_.File("crasher.idx"));
        try {
            LoadDataBase(session, folder_.File("crasher"));
        } catch (const PixadraError&) {
        }
    } else if (extension == ".LANG") {
        if (LoadLanguageFileFrom(session.messages, source)) GetLanguageWord(session.messages, "Const", "OK");
    } else if (GetParam().find(".rows.") != std::string::npos) {
        EXPECT_THROW(
            {
                const auto reader = OpenMosaicReader(source, kDefaultPictureCeiling);
                std::vector<uint8_t> row(static_cast<std::size_t>(reader->Width()) * 3);
                for (int y = 0; y < reader->Height(); ++y) reader->ReadRows(row.data(), row.size(), 1);
            },
            PixadraError);
    } else {
        Bitmap bitmap;
        PictureLoadFailure failure;
        EXPECT_FALSE(LoadPicture(source, bitmap, &failure));
        EXPECT_NE(failure.message, "") << "refused for a reason that names the file";
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for a loaded machine and the sanitizers; the faults took many seconds.
    EXPECT_LT(seconds, 2.0);
    EXPECT_LT(largest.Bytes(), std::size_t{64} << 20);
}

INSTANTIATE_TEST_SUITE_P(Folder, Crasher, ::testing::ValuesIn(Crashers()), CaseName);

}  // namespace
}  // namespace pixadra
