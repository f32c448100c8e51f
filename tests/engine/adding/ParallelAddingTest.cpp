// Adding on worker threads against the one-by-one loop: the same files, byte for byte, the same
// progress and previews, and the same stop on cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "imaging/PictureLoader.h"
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
               int cancelAt = 0, int64_t side = 300, bool quickDecode = false) {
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
                                        .threads = threads,
                                        .quickDecode = quickDecode},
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

// The tiles of a run, in the order stored: the picture's name and the tile decoded.
std::vector<std::pair<std::string, Bitmap>> StoredTiles(const AddRun& run) {
    std::vector<std::pair<std::string, Bitmap>> tiles;
    for (std::size_t at = 30; at + 562 <= run.index.size(); at += 562) {
        const IndexRecord record = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(run.index.data()) + at);
        const auto* jpeg = reinterpret_cast<const uint8_t*>(run.data.data()) + record.DataOffset;
        tiles.emplace_back(record.FileName, DecodeJpeg(jpeg, static_cast<std::size_t>(record.DataSize),
                                                       record.FileName, kDefaultPictureCeiling));
    }
    return tiles;
}

// Quick decoding stores a tile of every picture the full decode stores, of the same size and in
// close colours; pictures too small for a reduced scale and those that are no JPEG give the
// same tile; any number of threads stores the bytes of the one-by-one loop.
TEST_F(ParallelAddingTest, QuickDecodingStoresTheSameTilesInCloseColours) {
    // Reduced from its half size as if it were whole, this one would come out 323 x 277, not 323 x 278.
    WriteJpeg(pictures.File("odd.jpg"), Waves(1301, 1120, 12));
    const AddRun full = AddWith(pictures.Path(), databases.File("Full"), 1, false);
    const AddRun quick = AddWith(pictures.Path(), databases.File("Quick"), 1, false, 0, 300, true);
    const AddRun quickOnTwo = AddWith(pictures.Path(), databases.File("QuickTwo"), 2, false, 0, 300, true);
    EXPECT_TRUE(quickOnTwo.index == quick.index);
    EXPECT_TRUE(quickOnTwo.data == quick.data);
    const auto fullTiles = StoredTiles(full), quickTiles = StoredTiles(quick);
    ASSERT_EQ(quickTiles.size(), fullTiles.size());
    // 1500 x 1000, 1200 x 1200 and 1301 x 1120 are decoded at half size, 800 x 600 and less at
    // full size.
    const std::vector<std::string> halved = {"good3.jpg", "good6.jpg", "odd.jpg"};
    for (std::size_t t = 0; t < fullTiles.size(); ++t) {
        const auto& [name, tile] = fullTiles[t];
        SCOPED_TRACE(name);
        ASSERT_EQ(quickTiles[t].first, name);
        const Bitmap& quickTile = quickTiles[t].second;
        ASSERT_EQ(quickTile.Width(), tile.Width());
        ASSERT_EQ(quickTile.Height(), tile.Height());
        const bool decodedSmaller = std::find(halved.begin(), halved.end(), FileNameOf(name)) != halved.end();
        EXPECT_EQ(quickTile == tile, !decodedSmaller);
        double sum = 0;
        for (std::size_t i = 0; i < tile.ByteCount(); ++i)
            sum += std::abs(tile.Data()[i] - quickTile.Data()[i]);
        // The fixtures' patterns change from pixel to pixel, where two ways of shrinking differ
        // most; a wrong colour or place would be off by tens of levels.
        EXPECT_LT(sum / static_cast<double>(tile.ByteCount()), 8.0);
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
