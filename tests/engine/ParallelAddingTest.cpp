// Adding on worker threads against the one-by-one loop: the same files, byte for byte, the same
// progress and previews, and the same stop on cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/TestSupport.h"
#include "engine/adding/AddPictures.h"
#include "engine/adding/PictureSearch.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/IndexLoading.h"
#include "engine/session/Session.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra {
namespace {

using testing::ProgressRecorder;
using testing::ReadFileText;
using testing::TempFolder;
using testing::WriteFile;

Bitmap Waves(int width, int height, int seed) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = static_cast<uint8_t>((x * (seed + 3) + y) & 0xFF);
            row[3 * x + 1] = static_cast<uint8_t>((y * (seed + 1) * 255) / height);
            row[3 * x + 2] = static_cast<uint8_t>((x ^ y) * seed);
        }
    }
    return bitmap;
}

void WriteJpeg(const std::string& path, const Bitmap& bitmap) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 90);
    WriteFile(path, std::string(jpeg.begin(), jpeg.end()));
}

// Good pictures of several sizes among broken, too small, huge and flat ones, in a subfolder
// too, with a sources list.
void MixedFolder(const std::string& root) {
    CreateFolders(root + "sub");
    int seed = 1;
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{
             {640, 480}, {300, 200}, {1500, 1000}, {480, 640}, {400, 300}, {1200, 1200}, {333, 250}}) {
        WriteJpeg(root + "good" + std::to_string(seed) + ".jpg", Waves(width, height, seed));
        ++seed;
    }
    WriteJpeg(root + "sub/deep.jpg", Waves(800, 600, 9));
    SaveBitmapAsBmp(Waves(500, 400, 11), root + "sub/deep.bmp");
    WriteFile(root + "broken.jpg", "no picture at all");
    WriteFile(root + "cut.jpg", ReadFileText(root + "good1.jpg").substr(0, 300));
    WriteJpeg(root + "small.jpg", Waves(140, 150, 5));            // below the minimum area
    SaveBitmapAsBmp(Waves(12000, 2, 6), root + "flat.bmp");       // no portrait or landscape crop
    SaveBitmapAsBmp(Waves(70000, 10, 7), root + "panorama.bmp");  // reduces to a flat strip
    WriteFile(root + "sources.list.txt", "good2.jpg;Second\ngood5.jpg;Fifth;x\n");
}

// The index without its Created time stamp (bytes 22..29), which says when it was written.
std::string IndexWithoutTime(const std::string& databasePath) {
    std::string index = ReadFileText(databasePath + ".idx");
    if (index.size() >= 30) index.replace(22, 8, 8, '\0');
    return index;
}

class PreviewLog : public PreviewImage {
  public:
    int Width() const override { return 120; }
    int Height() const override { return 90; }
    void Show(const Bitmap& picture) override {
        shown.push_back(std::to_string(picture.Width()) + "x" + std::to_string(picture.Height()));
    }
    void Clear() override {}
    std::vector<std::string> shown;
};

struct AddRun {
    int64_t stored = 0;
    std::string index, data;
    std::vector<std::string> labels, previews;
    std::vector<int> positions;
    int eventPasses = 0;
};

// Adds in a fresh session. The clock moves one second per call, so the label comes every few
// pictures; it sets the cancel flag at call `cancelAt` (call 1 is the start, call k + 1 follows
// picture k).
AddRun AddWith(const std::string& pictures, const std::string& databasePath, int threads, bool preview,
               int cancelAt = 0, int64_t side = 300) {
    testing::TestSession session;
    int calls = 0;
    const auto steppingClock = [&]() -> int64_t {
        ++calls;
        if (calls == cancelAt) session.cancel = true;
        return 1000 * calls;
    };
    ProgressRecorder recorder;
    PreviewLog previewLog;
    AddRun run;
    run.stored = AddPicturesToDatabase(session, pictures, databasePath,
                                       {.recursive = true,
                                        .preview = preview,
                                        .previewImage = &previewLog,
                                        .targetArea = side * side,
                                        .minArea = side * side / 4,
                                        .clock = steppingClock,
                                        .threads = threads},
                                       recorder.Outputs())
                     .added;
    run.index = IndexWithoutTime(databasePath);
    run.data = ReadFileText(databasePath + ".dat");
    run.labels = recorder.labels;
    run.positions = recorder.positions;
    run.previews = previewLog.shown;
    run.eventPasses = recorder.eventPasses;
    return run;
}

class ParallelAddingTest : public ::testing::Test {
  protected:
    void SetUp() override { MixedFolder(pictures.Path()); }
    testing::TestSession session;
    TempFolder pictures;
    TempFolder databases;
};

TEST_F(ParallelAddingTest, AnyNumberOfThreadsStoresTheBytesOfTheOneByOneLoop) {
    struct Case {
        int64_t side;  // database resolution
        bool preview;
        int64_t stored;
    };
    // At 1000 the panorama stays too wide for a JPEG file; it and the smaller pictures are skipped.
    const Case cases[] = {{300, false, 9}, {300, true, 9}, {1000, false, 5}};
    for (const Case& c : cases) {
        const std::string tag = std::to_string(c.side) + (c.preview ? "Preview" : "Plain");
        const AddRun reference =
            AddWith(pictures.Path(), databases.File("One" + tag), 1, c.preview, 0, c.side);
        ASSERT_EQ(reference.stored, c.stored) << tag;
        ASSERT_EQ(reference.index.size(), 30u + static_cast<std::size_t>(c.stored) * 562u) << tag;
        for (int threads : {2, 8}) {
            const AddRun run = AddWith(pictures.Path(), databases.File(std::to_string(threads) + tag),
                                       threads, c.preview, 0, c.side);
            EXPECT_EQ(run.stored, reference.stored) << threads << " threads, " << tag;
            EXPECT_TRUE(run.index == reference.index) << threads << " threads, " << tag;
            EXPECT_TRUE(run.data == reference.data) << threads << " threads, " << tag;
            EXPECT_EQ(run.labels, reference.labels) << threads << " threads, " << tag;
            EXPECT_EQ(run.positions, reference.positions) << threads << " threads, " << tag;
            EXPECT_EQ(run.previews, reference.previews) << threads << " threads, " << tag;
            EXPECT_EQ(run.eventPasses, reference.eventPasses) << threads << " threads, " << tag;
        }
    }
}

TEST_F(ParallelAddingTest, CancelStopsBeforeTheNextPictureWithTheFirstOnesStored) {
    const AddRun all = AddWith(pictures.Path(), databases.File("All"), 1, false);
    // The list in order, to know which pictures the first n are.
    std::vector<std::string> list;
    SearchPictureFiles(pictures.Path(), list, true);
    for (int processed : {1, 4, 9}) {
        for (int threads : {1, 2, 8}) {
            const std::string db =
                databases.File("Cancel" + std::to_string(processed) + "-" + std::to_string(threads));
            const AddRun run = AddWith(pictures.Path(), db, threads, false, processed + 1);
            // Exactly the tiles the full run made of the first `processed` pictures.
            std::vector<std::string> expected;
            for (int k = 0; k < processed; ++k) {
                for (std::size_t r = 0; r < (all.index.size() - 30) / 562; ++r) {
                    const IndexRecord record =
                        DecodeIndexRecord(reinterpret_cast<const uint8_t*>(all.index.data()) + 30 + 562 * r);
                    if (record.FileName == list[static_cast<std::size_t>(k)])
                        expected.push_back(record.FileName);
                }
            }
            EXPECT_EQ(run.stored, static_cast<int64_t>(expected.size()));
            if (expected.empty()) {
                // The first picture does not load: nothing stored leaves no files.
                EXPECT_FALSE(FileExists(db + ".idx") || FileExists(db + ".dat")) << threads;
                continue;
            }
            LoadDataBase(session, db, {.namesOnly = true});
            std::vector<std::string> names;
            for (const auto& tile : session.tiles) names.push_back(tile->FileName);
            EXPECT_EQ(names, expected) << processed << " pictures, " << threads << " threads";
            // Whole records, and the data file holds exactly their JPEGs: the prefix of the full run.
            EXPECT_TRUE(run.index == all.index.substr(0, run.index.size())) << processed << "/" << threads;
            EXPECT_TRUE(run.data == all.data.substr(0, run.data.size())) << processed << "/" << threads;
            const std::string lastRecord = run.index.substr(run.index.size() - 562);
            const IndexRecord last = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(lastRecord.data()));
            EXPECT_EQ(static_cast<std::size_t>(last.DataOffset + last.DataSize), run.data.size());
            std::vector<std::string> valid;
            ListDataBases(databases.Path(), &valid, nullptr);
            EXPECT_NE(std::find(valid.begin(), valid.end(), FileNameOf(db)), valid.end());
        }
    }
}

}  // namespace
}  // namespace pixadra
