/*
 * Tests adding picture folders and single pictures to a tile database. The written .idx and .dat
 * files are compared byte for byte with what Expect derives on its own: the picture loaded,
 * reduced to the target area, cropped per shape for three signatures, encoded at quality 90, and
 * put in a hand-built 562-byte record after the 30-byte header. The cases cover synchronising,
 * skipped and broken pictures, previews, cancel, the returned counts, the resolution read back, a
 * full disk, the write lock, two runs at once, the speed label, EXIF orientation and other file
 * formats. Tests that need a file size limit or two writers run AddPicturesToDatabase in forked
 * children and read the outcome from exit codes and the files.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "common/ExifFixtures.h"
#include "common/FileSizeLimit.h"
#include "common/FormatFixtures.h"
#include "common/TestSupport.h"
#include "engine/IndexBytes.h"
#include "engine/adding/AddPictures.h"
#include "engine/adding/TileSignature.h"
#include "engine/database/DataFile.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/DatabaseResolution.h"
#include "engine/database/DatabaseWriter.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/TileDecoding.h"
#include "engine/session/Session.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra {
namespace {

using testing::HandHeader;
using testing::HandRecord;
using testing::ProgressRecorder;
using testing::ReadFileText;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::WriteFile;

constexpr int64_t kTarget = 90000;  // resolution 300
// A quarter of kTarget, 150 * 150, the same side * side / 4 rule the other tests use for the
// minimum.
constexpr int64_t kMinimum = 22500;

// Colours that differ across the picture, so each shape crop has its own signature.
Bitmap Gradient(int width, int height, uint8_t blue) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            row[3 * x] = blue;
            // 255 * y / height stays below 255 because y < height. Each byte is set directly: the
            // first is the constant, the second follows the row, the third the column.
            row[3 * x + 1] = static_cast<uint8_t>(255 * y / height);
            row[3 * x + 2] = static_cast<uint8_t>(255 * x / width);
        }
    }
    return bitmap;
}

void WriteJpeg(const std::string& path, const Bitmap& bitmap) {
    // Quality 90, the same that Expect uses for the stored tile.
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, 90);
    WriteFile(path, std::string(jpeg.begin(), jpeg.end()));
}

// Turns bytes into a string so EXPECT_EQ can compare and print them.
std::string Text(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}
std::string Text(const PackedSignature& packed) {
    return {packed.begin(), packed.end()};
}

// What adding one picture file must store: its tile's JPEG and its record at `offset`.
struct ExpectedTile {
    // The exact bytes the data file must hold for this picture.
    std::string jpeg;
    // The 562-byte index record, built by HandRecord.
    std::string record;
    // Size of the reduced picture, the one the stored JPEG is made from.
    int width = 0, height = 0;
};

// Computes the expected result independently of AddPicturesToDatabase. offset must be the sum of
// the JPEG sizes stored before this picture. EXPECT rather than ASSERT lets the function still
// return a value.
ExpectedTile Expect(const std::string& path, const std::string& source, uint64_t offset) {
    Bitmap bitmap;
    EXPECT_TRUE(LoadPicture(path, bitmap, kDefaultPictureCeiling)) << path;
    EXPECT_TRUE(ReduceToArea(bitmap, kTarget, kMinimum));
    std::string signatures[3];
    for (TileShape shape : kTileShapes) {
        // CropToShape works in place, so each shape crops a copy; the JPEG must be made from the
        // whole reduced bitmap.
        Bitmap crop = bitmap;
        CropToShape(crop, shape, kTarget, kMinimum, false);
        signatures[ShapeIndex(shape)] = Text(PackedTileSignature(crop));
    }
    ExpectedTile tile;
    tile.jpeg = Text(EncodeJpeg(bitmap, 90));
    // Stored in the order square, landscape, portrait.
    tile.record = HandRecord(offset, tile.jpeg.size(), signatures[ShapeIndex(TileShape::Square)],
                             signatures[ShapeIndex(TileShape::Landscape)],
                             signatures[ShapeIndex(TileShape::Portrait)], source, path);
    tile.width = bitmap.Width();
    tile.height = bitmap.Height();
    return tile;
}

class FakePreview : public PreviewImage {
  public:
    int Width() const override { return 100; }
    int Height() const override { return 80; }
    void Show(const Bitmap& picture) override {
        // Throwing here checks that AddPicture ignores errors from the preview.
        if (fail) throw FileError("preview broken");
        shown.emplace_back(picture.Width(), picture.Height());
    }
    void Clear() override {}
    bool fail = false;
    std::vector<std::pair<int, int>> shown;
};

class AddPicturesTest : public ::testing::Test {
  protected:
    // Declared before dialogs so session.messages exists when dialogs is built from it.
    testing::TestSession session;
    TempFolder pictures;
    TempFolder databases;
    ScriptedDialogs dialogs{session.messages};
};

TEST_F(AddPicturesTest, FolderBecomesExactlyTheExpectedDatabase) {
    const std::string root = pictures.Path();
    std::filesystem::create_directories(root + "sub");
    std::filesystem::create_directories(root + ".hidden");
    WriteJpeg(root + "a.jpg", Gradient(400, 300, 10));     // stored at 346 x 259
    // 300 * 200 = 60000 is under kTarget, and pictures are never enlarged.
    WriteJpeg(root + "B.JPG", Gradient(300, 200, 90));     // stored unchanged
    WriteJpeg(root + ".e.jpg", Gradient(240, 320, 50));    // hidden files count
    WriteJpeg(root + "small.jpg", Gradient(140, 150, 0));  // 21000 pixels: skipped
    WriteFile(root + "broken.jpg", "not a picture at all");
    WriteFile(root + "notes.txt", "x");
    WriteJpeg(root + "sub/c.jpeg", Gradient(320, 240, 200));
    WriteJpeg(root + ".hidden/d.jpg", Gradient(320, 240, 120));
    // Lines end in CRLF. "b.jpg" must give B.JPG its source, so names in the list match regardless
    // of case. A third field is ignored, and a name without ";" leaves the source empty.
    WriteFile(root + "sources.list.txt", "a.jpg;Holiday at sea\r\nb.jpg;Rex;2003\r\n.e.jpg\r\n");
    const std::string db = databases.File("Tiles");

    // Four tiles: .e.jpg, a.jpg, B.JPG and sub/c.jpeg. The hidden folder is skipped while the
    // hidden file counts, and small, broken and text files are not stored.
    EXPECT_EQ(AddPicturesToDatabase(session, root, db,
                                    {.recursive = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              4);

    // The offsets show the stored order: .e.jpg, a.jpg, B.JPG, then the subfolder. Each offset is
    // the running sum of the earlier JPEG sizes.
    const ExpectedTile e = Expect(root + ".e.jpg", "", 0);
    const ExpectedTile a = Expect(root + "a.jpg", "Holiday at sea", e.jpeg.size());
    const ExpectedTile b = Expect(root + "B.JPG", "Rex", e.jpeg.size() + a.jpeg.size());
    // A picture missing from the sources list gets its full path as source.
    const ExpectedTile c =
        Expect(root + "sub/c.jpeg", root + "sub/c.jpeg", e.jpeg.size() + a.jpeg.size() + b.jpeg.size());
    // Both sides scaled by √(90000 / 120000) ≈ 0.866 give 346.4 and 259.8; the expected 346 × 259
    // drops the fractions.
    EXPECT_EQ(a.width, 346);
    EXPECT_EQ(a.height, 259);
    EXPECT_EQ(b.width, 300);
    EXPECT_EQ(b.height, 200);

    const std::string index = ReadFileText(db + ".idx");
    ASSERT_EQ(index.size(), 30u + 4 * 562u);
    // Only the first 22 header bytes are compared; the next eight hold the time the index was
    // written.
    EXPECT_EQ(index.substr(0, 22), HandHeader().substr(0, 22));
    EXPECT_EQ(index.substr(30), e.record + a.record + b.record + c.record);
    const std::string data = ReadFileText(db + ".dat");
    EXPECT_EQ(data, e.jpeg + a.jpeg + b.jpeg + c.jpeg);
    // The second tile starts right after the first JPEG, and decoding it there gives a.jpg's
    // width.
    EXPECT_EQ(DecodeTile(db, static_cast<int32_t>(e.jpeg.size()), static_cast<int32_t>(a.jpeg.size()),
                         kDefaultPictureCeiling)
                  .Width(),
              346);

    // A second run with synchronisation stores nothing and leaves both files as they were.
    EXPECT_EQ(AddPicturesToDatabase(
                  session, root, db,
                  {.recursive = true, .synchronise = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              0);
    // Byte-for-byte equality shows a run with nothing to add rewrites neither file.
    EXPECT_EQ(ReadFileText(db + ".idx"), index);
    EXPECT_EQ(ReadFileText(db + ".dat"), data);

    // Load, delete the tile of a.jpg, save: three records remain with their offsets.
    LoadDataBase(session, db);
    ASSERT_EQ(session.tiles.size(), 4u);
    // tiles[1] is a.jpg's record, the second in stored order.
    EXPECT_EQ(session.tiles[1]->Source, "Holiday at sea");
    session.tiles[1].reset();
    // Only the index is rewritten. The old one stays as ".idx~", and the data file keeps the
    // deleted tile's bytes, so the remaining records keep their offsets.
    SaveDataBaseIndex(session, db);
    EXPECT_EQ(ReadFileText(db + ".idx").substr(30), e.record + b.record + c.record);
    EXPECT_EQ(ReadFileText(db + ".idx~"), index);
    EXPECT_EQ(ReadFileText(db + ".dat"), data);

    // Synchronising now stores only the deleted picture again, at the end of the data file.
    EXPECT_EQ(AddPicturesToDatabase(
                  session, root, db,
                  {.recursive = true, .synchronise = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              1);
    // Appended at the old end of the data file, not in the gap the deleted tile left.
    const ExpectedTile again = Expect(root + "a.jpg", "Holiday at sea", data.size());
    EXPECT_EQ(ReadFileText(db + ".idx").substr(30), e.record + b.record + c.record + again.record);

    // Without synchronisation every picture is stored again.
    EXPECT_EQ(AddPicturesToDatabase(session, root, db, {.targetArea = kTarget, .minArea = kMinimum}).added,
              3);
    EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u + 7 * 562u);
}

TEST_F(AddPicturesTest, SynchronisingTellsNamesApartByCase) {
    WriteJpeg(pictures.File("a.jpg"), Gradient(400, 300, 10));
    const std::string db = databases.File("Cased");
    ASSERT_EQ(
        AddPicturesToDatabase(session, pictures.Path(), db, {.targetArea = kTarget, .minArea = kMinimum})
            .added,
        1);
    const std::string data = ReadFileText(db + ".dat");

    // A.jpg is another file beside a.jpg: it is the one new picture.
    WriteJpeg(pictures.File("A.jpg"), Gradient(400, 300, 200));
    // Synchronising compares file names with case, so A.jpg counts as new although a.jpg is
    // stored.
    EXPECT_EQ(AddPicturesToDatabase(session, pictures.Path(), db,
                                    {.synchronise = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              1);
    const std::string index = ReadFileText(db + ".idx");
    ASSERT_EQ(index.size(), 30u + 2 * 562u);
    const ExpectedTile a = Expect(pictures.File("a.jpg"), pictures.File("a.jpg"), 0);
    // Appended after a.jpg's JPEG, whose size is data.size().
    const ExpectedTile upper = Expect(pictures.File("A.jpg"), pictures.File("A.jpg"), data.size());
    EXPECT_EQ(index.substr(30), a.record + upper.record);
    EXPECT_EQ(AddPicturesToDatabase(session, pictures.Path(), db,
                                    {.synchronise = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              0);
}

TEST_F(AddPicturesTest, NothingStoredLeavesNoFiles) {
    WriteJpeg(pictures.File("small.jpg"), Gradient(140, 150, 0));
    WriteFile(pictures.File("broken.png"), "xx");
    const std::string db = databases.File("Empty");
    EXPECT_EQ(AddPicturesToDatabase(session, pictures.Path(), db,
                                    {.recursive = true, .targetArea = kTarget, .minArea = kMinimum})
                  .added,
              0);
    // An empty folder shows that neither .idx nor .dat nor any other file was created.
    EXPECT_TRUE(std::filesystem::is_empty(databases.Path()));
}

TEST_F(AddPicturesTest, PicturesThatCannotBeTilesAreSkippedAndTheRunGoesOn) {
    struct Case {
        const char* what;
        int64_t side;  // database resolution
        int width, height;
    };
    const Case cases[] = {
        {"no portrait or landscape crop", 300, 12000, 2},
        {"too wide for a JPEG file", 1000, 70000, 10},
    };
    for (const Case& c : cases) {
        // A fresh folder per case, so each run sees only its own three pictures.
        TempFolder folder;
        WriteJpeg(folder.File("1-good.jpg"), Gradient(1200, 900, 40));
        SaveBitmapAsBmp(Gradient(c.width, c.height, 0), folder.File("2-bad.bmp"));
        WriteJpeg(folder.File("3-good.jpg"), Gradient(900, 1200, 80));
        const std::string db = databases.File(std::string("Skips") + std::to_string(c.side));
        // The bad picture is skipped without stopping the run; 3-good.jpg after it is still
        // stored.
        EXPECT_EQ(AddPicturesToDatabase(session, folder.Path(), db,
                                        {.targetArea = c.side * c.side, .minArea = c.side * c.side / 4})
                      .added,
                  2)
            << c.what;
        LoadDataBase(session, db, {.namesOnly = true});
        ASSERT_EQ(session.tiles.size(), 2u) << c.what;
        EXPECT_EQ(session.tiles[0]->FileName, folder.File("1-good.jpg")) << c.what;
        EXPECT_EQ(session.tiles[1]->FileName, folder.File("3-good.jpg")) << c.what;
    }
}

TEST_F(AddPicturesTest, AddPictureSizes) {
    struct Case {
        int width, height;
        int64_t target, minimum;
        bool stored;
        int storedWidth, storedHeight;
    };
    // 12000 × 2 is 24000 pixels, above the 22500 minimum, so only the missing crops reject it.
    // 70000 × 10 is 700000, under the 1000000 target, so it is not reduced and stays wider than
    // the 65535 pixels a JPEG side can hold, while 65500 fits.
    const Case cases[] = {
        {400, 300, 90000, 22500, true, 346, 259},
        {300, 200, 90000, 22500, true, 300, 200},  // would grow: stays as it is
        {140, 150, 90000, 22500, false, 0, 0},
        {151, 150, 90601, 22650, true, 151, 150},  // resolution 301: minimum Trunc(150.5^2)
        {150, 151, 90601, 22650, true, 150, 151},
        {150, 150, 90601, 22650, false, 0, 0},
        // No landscape or portrait crop can be cut: such a tile would stop every render.
        {12000, 2, 90000, 22500, false, 0, 0},
        {12000, 3, 90000, 22500, false, 0, 0},  // a landscape crop, no portrait one
        {12000, 4, 90000, 22500, true, 12000, 4},
        // Wider than a JPEG file can be after the reduction (resolution 1000).
        {70000, 10, 1000000, 250000, false, 0, 0},
        {65500, 10, 1000000, 250000, true, 65500, 10},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string db = databases.File("Sizes" + std::to_string(n++));
        Bitmap bitmap = Gradient(c.width, c.height, 0);
        // Arguments after the database: target area, preview off, no preview image, minimum area.
        // The result says whether a tile was stored.
        EXPECT_EQ(AddPicture(session, bitmap, "/p/x.jpg", db, c.target, false, nullptr, c.minimum), c.stored);
        if (!c.stored) {
            // A rejected picture creates no index file.
            EXPECT_FALSE(FileExists(db + ".idx"));
            continue;
        }
        const std::string data = ReadFileText(db + ".dat");
        const Bitmap stored = DecodeTile(db, 0, static_cast<int32_t>(data.size()), kDefaultPictureCeiling);
        EXPECT_EQ(stored.Width(), c.storedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(stored.Height(), c.storedHeight) << c.width << "x" << c.height;
    }
}

TEST_F(AddPicturesTest, PreviewShowsEachPictureAndItsErrorsAreIgnored) {
    for (bool fail : {false, true}) {
        FakePreview preview;
        preview.fail = fail;
        int events = 0;
        Bitmap bitmap = Gradient(400, 300, 0);
        const std::string db = databases.File(fail ? "Failing" : "Shown");
        // The last argument is called once per picture to process events.
        EXPECT_TRUE(AddPicture(session, bitmap, "/p/x.jpg", db, kTarget, true, &preview, kMinimum,
                               [&] { ++events; }));
        // In both rounds one record is stored, so a throwing preview does not stop the tile from
        // being written.
        EXPECT_EQ(FileSize(db + ".idx"), 30 + 562);
        if (!fail) {
            // 400 × 300 fitted into the 100 × 80 preview is 100 wide and 300 * 100 / 400 = 75
            // high.
            EXPECT_EQ(preview.shown, (std::vector<std::pair<int, int>>{{100, 75}}));
            EXPECT_EQ(events, 1);
        }
    }
}

TEST_F(AddPicturesTest, CancelStopsBeforeTheNextPicture) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"})
        WriteJpeg(pictures.File(name), Gradient(200, 200, 0));
    // The clock is read once at the start and once after each picture.
    int calls = 0;
    auto cancellingClock = [&]() -> int64_t {
        // Call 1 is the start and call 2 follows the first picture, so the cancel flag set there
        // lets one picture through.
        if (++calls == 2) session.cancel = true;
        return 0;
    };
    const std::string db = databases.File("Cancelled");
    EXPECT_EQ(AddPicturesToDatabase(session, pictures.Path(), db,
                                    {.targetArea = kTarget, .minArea = kMinimum, .clock = cancellingClock})
                  .added,
              1);
    EXPECT_EQ(FileSize(db + ".idx"), 30 + 562);

    // Already set before the run starts, so nothing is stored and no index is created.
    session.cancel = true;
    const std::string untouched = databases.File("Untouched");
    EXPECT_EQ(AddPicturesToDatabase(session, pictures.Path(), untouched,
                                    {.targetArea = kTarget, .minArea = kMinimum})
                  .added,
              0);
    EXPECT_FALSE(FileExists(untouched + ".idx"));
}

// What became of every picture found, on one thread and on several: the counts add up to the
// pictures found, and a cancelled run says how many it did not reach.
TEST_F(AddPicturesTest, CountsSayWhatBecameOfEveryPicture) {
    WriteJpeg(pictures.File("1-good.jpg"), Gradient(400, 300, 10));
    // 100 * 80 = 8000 pixels, below kMinimum.
    WriteJpeg(pictures.File("2-small.jpg"), Gradient(100, 80, 20));  // below the minimum area
    WriteFile(pictures.File("3-broken.jpg"), "no picture");
    WriteJpeg(pictures.File("4-good.jpg"), Gradient(300, 400, 30));
    // 1 * 30000 is above the minimum, but with no landscape crop it is counted as too small,
    // giving tooSmall = 2.
    SaveBitmapAsBmp(Gradient(1, 30000, 0), pictures.File("5-thin.bmp"));  // no landscape crop
    struct Case {
        const char* what;
        bool synchronise;
        int cancelAfter;  // pictures; 0: not cancelled
        AddingCounts expected;
    };
    // The cases share one database per thread count: the first run creates it, the second finds
    // both good pictures already in it, and the third appends again.
    const Case cases[] = {
        {"first run", false, 0, {.found = 5, .added = 2, .tooSmall = 2, .unreadable = 1}},
        {"synchronised again", true, 0, {.found = 5, .alreadyInDatabase = 2, .tooSmall = 2, .unreadable = 1}},
        {"cancelled after two",
         false,
         2,
         {.found = 5, .added = 1, .tooSmall = 1, .unreadable = 0, .cancelled = true}},
    };
    for (int threads : {1, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(threads) + " threads");
            // The clock is read once at the start and once after each picture.
            int calls = 0;
            auto clock = [&]() -> int64_t {
                if (c.cancelAfter > 0 && ++calls == c.cancelAfter + 1) session.cancel = true;
                return 0;
            };
            const AddingCounts counts = AddPicturesToDatabase(
                session, pictures.Path(), databases.File("Counted" + std::to_string(threads)),
                {.synchronise = c.synchronise,
                 .targetArea = kTarget,
                 .minArea = kMinimum,
                 .clock = clock,
                 .threads = threads});
            // Cleared so the next case does not start cancelled.
            session.cancel = false;
            EXPECT_EQ(counts.found, c.expected.found);
            EXPECT_EQ(counts.alreadyInDatabase, c.expected.alreadyInDatabase);
            EXPECT_EQ(counts.added, c.expected.added);
            EXPECT_EQ(counts.tooSmall, c.expected.tooSmall);
            EXPECT_EQ(counts.unreadable, c.expected.unreadable);
            EXPECT_EQ(counts.cancelled, c.expected.cancelled);
            EXPECT_EQ(counts.NotReached(), c.cancelAfter > 0 ? 3 : 0);
        }
    }
}

// The adding page shows an existing database's resolution, read back from its tiles: exact
// for the common shapes, one pixel low at worst, and a picture stored smaller than the rest
// does not lower it.
TEST_F(AddPicturesTest, TheResolutionOfADatabaseIsReadFromItsTiles) {
    struct Case {
        const char* what;
        int side;
        std::vector<std::pair<int, int>> pictures;
        int expected;
    };
    const Case cases[] = {
        {"4:3 at 300", 300, {{1200, 900}}, 300},
        {"3:2 at 300", 300, {{1800, 1200}}, 300},
        {"16:9 at 250", 250, {{1920, 1080}}, 250},
        {"square at 777", 777, {{1000, 1000}}, 777},
        {"3:4 alone at 300: one low", 300, {{900, 1200}}, 299},
        {"3:4 and 4:3 at 300", 300, {{900, 1200}, {1200, 900}}, 300},
        {"a small picture first", 300, {{200, 150}, {1200, 900}}, 300},
        {"the lowest", 50, {{400, 300}}, 50},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string db = databases.File("Resolution" + std::to_string(++n));
        const int64_t target = int64_t{c.side} * c.side;
        for (const auto& [width, height] : c.pictures) {
            Bitmap picture = Gradient(width, height, 50);
            ASSERT_TRUE(AddPicture(session, picture, "p.bmp", db, target, false, nullptr, target / 4))
                << c.what;
        }
        EXPECT_EQ(DatabaseResolution(db), c.expected) << c.what;
    }
    // A header for zero records and an empty data file: no tile to read a resolution from gives
    // nullopt.
    const std::vector<uint8_t> header = EncodeIndexHeader(0);
    WriteFile(databases.File("Empty.idx"), std::string(header.begin(), header.end()));
    WriteFile(databases.File("Empty.dat"), "");
    EXPECT_EQ(DatabaseResolution(databases.File("Empty")), std::nullopt);
}

TEST_F(AddPicturesTest, AFailedRunSaysHowManyTilesItStoredAndKeepsThem) {
    for (int i = 0; i < 4; ++i)
        WriteJpeg(pictures.File(std::to_string(i) + ".jpg"),
                  Gradient(400, 300, static_cast<uint8_t>(60 * i)));
    // Computed in the parent before the fork so the child only adds.
    const ExpectedTile first = Expect(pictures.File("0.jpg"), pictures.File("0.jpg"), 0);
    const ExpectedTile second = Expect(pictures.File("1.jpg"), pictures.File("1.jpg"), first.jpeg.size());
    const std::string db = databases.File("Full");
    // A disk that is full after two tiles: the third tile's JPEG does not fit.
    const rlim_t limit = first.jpeg.size() + second.jpeg.size() + 100;
    // The fork keeps the file size limit to the child process, so the parent can still read and
    // compare files afterwards.
    const pid_t child = ::fork();
    if (child == 0) {
        // The exit code reports the result: 3 means the error carried the right count and cause, 4
        // wrong details, 5 another exception, and 0 that the run did not fail. _exit skips the
        // child's copy of the test framework's teardown.
        const testing::FileSizeLimit fileSize(limit);
        try {
            AddPicturesToDatabase(session, pictures.Path(), db, {.targetArea = kTarget, .minArea = kMinimum});
        } catch (const AddingStopped& e) {
            const std::string message = e.what();
            // The message must start with the cause, state the two stored tiles, and the cause
            // must name the data file.
            const bool counted = e.Stored() == 2 && message.find(e.Cause()) == 0 &&
                                 message.find("2 tiles were stored before the error") != std::string::npos &&
                                 e.Cause().find(db + ".dat") != std::string::npos;
            ::_exit(counted ? 3 : 4);
        } catch (...) {
            ::_exit(5);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);

    // The two tiles stored before stay, whole and usable.
    const std::string index = ReadFileText(db + ".idx");
    ASSERT_EQ(index.size(), 30u + 2 * 562u);
    EXPECT_EQ(index.substr(30), first.record + second.record);
    EXPECT_EQ(ReadFileText(db + ".dat"), first.jpeg + second.jpeg);
    // The database is still listed as valid after the failed run.
    std::vector<std::string> valid;
    ListDataBases(databases.Path(), &valid, nullptr);
    EXPECT_EQ(valid, std::vector<std::string>{"Full"});
}

TEST_F(AddPicturesTest, ASecondRunWaitsForTheWriteLockAndSaysSo) {
    for (const char* name : {"1.jpg", "2.jpg"}) WriteJpeg(pictures.File(name), Gradient(200, 200, 0));
    const std::string db = databases.File("Busy");
    // A one-byte tile with an empty record, so the database exists before the lock test.
    AppendTile(db, std::vector<uint8_t>{'J'}, IndexRecord{});
    const std::string wait =
        FormatLanguageWord(session.messages, "GaugeMessages", "WaitForDataBase", {"Busy"});

    for (bool cancel : {true, false}) {
        const std::string index = ReadFileText(db + ".idx");
        const std::string data = ReadFileText(db + ".dat");
        // Another writer holds the lock until the waiting run has polled three times.
        auto holder = std::make_unique<DatabaseWriter>(db);
        ProgressRecorder recorder;
        Progress progress = recorder.Outputs();
        int polls = 0;
        // Polled while the run waits. From the third poll it either cancels or releases the lock
        // by destroying the holder.
        progress.processEvents = [&] {
            ++recorder.eventPasses;
            if (++polls < 3) return;
            if (cancel) {
                session.cancel = true;
            } else {
                holder.reset();
            }
        };
        const int64_t stored =
            AddPicturesToDatabase(session, pictures.Path(), db,
                                  {.synchronise = true, .targetArea = kTarget, .minArea = kMinimum}, progress)
                .added;
        ASSERT_FALSE(recorder.labels.empty());
        EXPECT_EQ(recorder.labels.front(), wait) << cancel;
        EXPECT_EQ(recorder.labels.back(), "") << cancel;
        if (cancel) {
            EXPECT_EQ(stored, 0);
            // Only the wait label and the final empty one: cancelling while waiting ends the run
            // before the search.
            EXPECT_EQ(recorder.labels.size(), 2u);
            EXPECT_TRUE(ReadFileText(db + ".idx") == index);
            EXPECT_TRUE(ReadFileText(db + ".dat") == data);
        } else {
            EXPECT_EQ(stored, 2);
            EXPECT_EQ(recorder.labels[1],
                      GetLanguageWord(session.messages, "GaugeMessages", "SearchForPictures"));
            // 1 existing record + 2 pictures = 3. Synchronising in the first round added nothing,
            // since that run was cancelled.
            EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u + 3 * 562u);
        }
        session.cancel = false;
    }
}

TEST_F(AddPicturesTest, TwoSynchronisedRunsAtOnceStoreEachPictureOnce) {
    constexpr int kPictures = 12;
    for (int i = 0; i < kPictures; ++i)
        WriteJpeg(pictures.File(std::to_string(i) + ".jpg"),
                  Gradient(400, 300, static_cast<uint8_t>(20 * i)));
    // What to skip is decided under the write lock, also for a database that is not there yet.
    for (bool existing : {true, false}) {
        const std::string db = databases.File(existing ? "Twice" : "New");
        // The "existing" round starts from one stored record; the other starts with no database at
        // all.
        if (existing) AppendTile(db, std::vector<uint8_t>{'J'}, IndexRecord{});
        pid_t children[2];
        for (pid_t& child : children) {
            // Two children run synchronised adds at once; each exits 0 on success and 4 on any
            // exception.
            child = ::fork();
            if (child == 0) {
                try {
                    AddPicturesToDatabase(session, pictures.Path(), db,
                                          {.synchronise = true, .targetArea = kTarget, .minArea = kMinimum});
                } catch (...) {
                    ::_exit(4);
                }
                ::_exit(0);
            }
        }
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << existing;
        }
        LoadDataBase(session, db, {.namesOnly = true});
        std::vector<std::string> names;
        for (const auto& tile : session.tiles) names.push_back(tile->FileName);
        // Sorting before std::unique makes any duplicate name adjacent, so a picture stored twice
        // is caught.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names.size(), (existing ? 1u : 0u) + kPictures) << existing;
        EXPECT_EQ(std::unique(names.begin(), names.end()), names.end()) << "a picture was stored twice";
    }
}

TEST_F(AddPicturesTest, SpeedLabelEveryTwoSeconds) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
        WriteJpeg(pictures.File(name), Gradient(200, 200, 0));
    }
    // The label is rewritten only when two seconds have passed since the last one. At 100 and 1000
    // ms nothing changes; at 2001 and 4002 a new label is written.
    const int64_t times[] = {0, 100, 1000, 2001, 4002};  // start, then after each picture
    int call = 0;
    auto scriptedClock = [&]() -> int64_t { return times[call++]; };
    // Makes the speed 3 / 4.002 ≈ 0.75 print as "0,75".
    session.messages.decimalSeparator = ",";
    ProgressRecorder recorder;
    AddPicturesToDatabase(session, pictures.Path(), databases.File("Timed"),
                          {.targetArea = kTarget, .minArea = kMinimum, .clock = scriptedClock},
                          recorder.Outputs());

    const std::string word = GetLanguageWord(session.messages, "GaugeMessages", "AddPicturesToDatabase");
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{
                                   GetLanguageWord(session.messages, "GaugeMessages", "SearchForPictures"),
                                   FormatPattern(word, {"2", "4", "1"}),     // 2 / 2.001 s
                                   FormatPattern(word, {"3", "4", "0,75"}),  // 3 / 4.002 s
                                   ""}));
    // Trunc(i / (count / 100)) + 1, set every time.
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 51, 76, 0}));
    // One event pass per picture.
    EXPECT_EQ(recorder.eventPasses, 4);
}

// A photo stored turned, with the EXIF orientation that says so, becomes an upright tile: a
// landscape picture, red on top and blue below as seen, whatever way its rows are stored.
TEST_F(AddPicturesTest, PhotosStoredTurnedBecomeUprightTiles) {
    using testing::QuarterColour;
    constexpr QuarterColour kRed{255, 0, 0}, kBlue{0, 0, 255};
    // Orientations 1 to 4 keep the stored sides, 5 to 8 swap them; red is where "up" is stored.
    const struct {
        int orientation;
        QuarterColour quarters[4];
    } cases[] = {
        {1, {kRed, kRed, kBlue, kBlue}}, {2, {kRed, kRed, kBlue, kBlue}}, {3, {kBlue, kBlue, kRed, kRed}},
        {4, {kBlue, kBlue, kRed, kRed}}, {5, {kRed, kBlue, kRed, kBlue}}, {6, {kRed, kBlue, kRed, kBlue}},
        {7, {kBlue, kRed, kBlue, kRed}}, {8, {kBlue, kRed, kBlue, kRed}},
    };
    for (const auto& c : cases) {
        for (const bool quick : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (quick ? ", quick" : ""));
            TempFolder folder;
            // Orientations 5 to 8 swap the sides, so the picture is stored 300 × 400 and becomes
            // 400 × 300 once turned.
            const bool turned = c.orientation >= 5;
            const Bitmap stored = testing::Quarters(turned ? 300 : 400, turned ? 400 : 300, c.quarters);
            const std::vector<uint8_t> jpeg =
                testing::WithJpegExif(EncodeJpeg(stored, 90), testing::ExifWithOrientation(c.orientation));
            WriteFile(folder.File("photo.jpg"), Text(jpeg));
            const std::string db =
                databases.File("Turned" + std::to_string(c.orientation) + (quick ? "q" : ""));
            ASSERT_EQ(AddPicturesToDatabase(session, folder.Path(), db,
                                            {.targetArea = kTarget,
                                             .minArea = kMinimum,
                                             .threads = quick ? 2 : 1,
                                             .quickDecode = quick})
                          .added,
                      1);
            const std::string tileJpeg = ReadFileText(db + ".dat");
            const Bitmap tile = DecodeJpeg(reinterpret_cast<const uint8_t*>(tileJpeg.data()), tileJpeg.size(),
                                           "tile", kDefaultPictureCeiling);
            // The same 346 × 259 a 400 × 300 picture reduces to, which shows the tile is upright.
            EXPECT_EQ(tile.Width(), 346);
            EXPECT_EQ(tile.Height(), 259);
            QuarterColour seen[4];
            testing::QuarterColours(tile, seen);
            for (int i = 0; i < 4; ++i) {
                // The first two quarters must be red and the last two blue, within 8 levels for
                // JPEG loss.
                EXPECT_NEAR(seen[i].red, i < 2 ? 255 : 0, 8) << i;
                EXPECT_NEAR(seen[i].blue, i < 2 ? 0 : 255, 8) << i;
            }
        }
    }
}

// Photos as phones and cameras write them become tiles like JPEGs do, in the same stored form.
TEST_F(AddPicturesTest, WebpTiffHeicAndAvifPhotosBecomeTiles) {
    const Bitmap photo = Gradient(400, 300, 60);
    WriteFile(pictures.File("a.webp"), Text(testing::EncodeWebp(photo)));
    testing::WriteTiff(pictures.File("b.TIF"), photo, {.tiled = true});
    WriteFile(pictures.File("c.heic"), Text(testing::EncodeHeif(photo)));
    WriteFile(pictures.File("d.AVIF"),
              Text(testing::EncodeHeif(photo, {.coding = testing::HeifCoding::Av1})));
    // The damaged TIFF is the one unreadable file of the six found.
    WriteFile(pictures.File("e.tiff"), "damaged");
    // A profile that does not parse: the picture is read as sRGB and the summary says so.
    WriteFile(pictures.File("f.jpg"),
              Text(testing::WithJpegIccProfile(EncodeJpeg(photo, 90), std::vector<uint8_t>(300, 7))));
    const std::string db = databases.File("Formats");
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        // Both files are removed before each round, so each thread count builds the database from
        // nothing.
        std::filesystem::remove(db + ".idx");
        std::filesystem::remove(db + ".dat");
        const AddingCounts counts = AddPicturesToDatabase(
            session, pictures.Path(), db, {.targetArea = kTarget, .minArea = kMinimum, .threads = threads});
        EXPECT_EQ(counts.found, 6);
        EXPECT_EQ(counts.added, 5);
        EXPECT_EQ(counts.unreadable, 1);
        EXPECT_EQ(counts.profilesIgnored, 1);
        const std::map<std::string, int64_t> byFormat = {
            {"AVIF", 1}, {"HEIF", 1}, {"JPEG", 1}, {"TIFF", 1}, {"WebP", 1}};
        // Each format appears once: WebP, tiled TIFF, HEIF, AVIF, and the JPEG with the bad
        // profile.
        EXPECT_EQ(counts.addedByFormat, byFormat);
    }
    LoadDataBase(session, db);
    ASSERT_EQ(session.tiles.size(), 5u);
    for (const auto& tile : session.tiles) {
        SCOPED_TRACE(tile->FileName);
        const Bitmap stored = DecodeTile(db, static_cast<int32_t>(tile->DataOffset),
                                         static_cast<int32_t>(tile->DataSize), kDefaultPictureCeiling);
        // Every format gives the same 346 × 259 tile as a 400 × 300 JPEG.
        EXPECT_EQ(stored.Width(), 346);
        EXPECT_EQ(stored.Height(), 259);
    }
}

}  // namespace
}  // namespace pixadra
