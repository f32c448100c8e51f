// The zoomable mosaic from rows: every tile of every level, the tiles against the picture and
// its halvings, the resolution, bounded memory, the reader, and what failures leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "DeepZoomFixtures.h"
#include "common/FileSizeLimit.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/render/MosaicReplacement.h"
#include "imaging/JpegEncoder.h"
#include "imaging/MosaicFiles.h"
#include "imaging/PictureLoader.h"
#include "imaging/deepzoom/DeepZoomDescription.h"
#include "imaging/deepzoom/DeepZoomReader.h"
#include "imaging/deepzoom/DeepZoomWriter.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

using testing::EntriesOf;
using testing::TempFolder;

// The three entries a published mosaic leaves in its folder: the description, the tile folder and
// the page. Tests compare the folder's whole listing against it, so a leftover temporary or aside
// entry fails them as surely as a missing one.
const std::set<std::string> kTrio = {"m.dzi", "m_files", "m.html"};

// Path of one tile, named level/column_row.jpg under the tile folder. For example, level 7, column
// 2, row 1 gives m_files/7/2_1.jpg.
std::string TilePath(const TempFolder& dir, int level, int column, int row) {
    return dir.File("m_files/" + std::to_string(level) + "/" + std::to_string(column) + "_" +
                    std::to_string(row) + ".jpg");
}

// Checks, for each case, that every level folder holds exactly the tiles the layout counts, and
// that each JPEG's header size equals the rectangle the layout gives that tile.
TEST(DeepZoomWriter, WritesEveryTileOfEveryLevelAtItsSize) {
    struct Case {
        int width, height, tileSize, overlap, threads;
    };
    // Cases cover a single pixel, a one-pixel-wide and a one-pixel-tall strip, sizes that are not
    // a multiple of the tile, an exact multiple with no overlap, and an overlap of 2. Threads
    // alternate between 1 and 2.
    const Case cases[] = {
        {1, 1, 254, 1, 1},   {1, 37, 8, 1, 2},   {37, 1, 8, 1, 1},
        {130, 70, 32, 1, 2}, {64, 64, 32, 0, 1}, {100, 3, 16, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", tiles of " +
                     std::to_string(c.tileSize) + " overlapping by " + std::to_string(c.overlap));
        TempFolder dir;
        testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(c.width, c.height),
                               {.tileSize = c.tileSize, .overlap = c.overlap, .threads = c.threads});
        EXPECT_EQ(EntriesOf(dir.Path()), kTrio);
        const DeepZoomLayout layout(c.width, c.height, c.tileSize, c.overlap);
        // Besides one folder per level from 0 to TopLevel, the tile folder holds the viewer's
        // files.
        std::set<std::string> folders = {"viewer"};
        for (int level = 0; level <= layout.TopLevel(); ++level) folders.insert(std::to_string(level));
        ASSERT_EQ(EntriesOf(dir.File("m_files")), folders);
        for (int level = 0; level <= layout.TopLevel(); ++level) {
            std::set<std::string> expected;
            for (int row = 0; row < layout.Rows(level); ++row) {
                for (int column = 0; column < layout.Columns(level); ++column) {
                    expected.insert(std::to_string(column) + "_" + std::to_string(row) + ".jpg");
                    const std::vector<uint8_t> jpeg = ReadWholeFile(TilePath(dir, level, column, row));
                    int width = 0, height = 0;
                    ReadJpegSize(jpeg.data(), jpeg.size(), width, height, "tile");
                    const PixelRect rect = layout.TileRect(level, column, row);
                    EXPECT_EQ(width, rect.width) << "level " << level << " tile " << column << "_" << row;
                    EXPECT_EQ(height, rect.height) << "level " << level << " tile " << column << "_" << row;
                }
            }
            // Comparing the whole listing catches stray tiles of a level, not only missing ones.
            EXPECT_EQ(EntriesOf(dir.File("m_files/" + std::to_string(level))), expected) << "level " << level;
        }
    }
}

// Tiles of the full picture and of levels made by halving it, overlap included, against the
// definition of each level.
TEST(DeepZoomWriter, TilesShowThePictureAndItsHalvings) {
    const Bitmap picture = testing::SmoothPicture(300, 200);
    for (const int overlap : {1, 3}) {
        TempFolder dir;
        testing::WriteZoomable(dir.File("m.dzi"), picture, {.tileSize = 64, .overlap = overlap});
        const DeepZoomLayout layout(300, 200, 64, overlap);
        // Levels checked: the full picture, its first halving, the level three halvings down, and
        // level 0, the smallest.
        for (const int level : {layout.TopLevel(), layout.TopLevel() - 1, layout.TopLevel() - 3, 0}) {
            // LevelPicture makes the reference for a level from the picture without the writer.
            // Its width must agree with the layout before tiles are cropped from it.
            const Bitmap expected = testing::LevelPicture(picture, layout, level);
            ASSERT_EQ(expected.Width(), layout.LevelWidth(level));
            for (int row = 0; row < layout.Rows(level); ++row) {
                for (int column = 0; column < layout.Columns(level); ++column) {
                    const Bitmap tile = testing::ReadJpegFile(TilePath(dir, level, column, row));
                    // A PSNR of at least 36 dB allows for JPEG loss but fails a tile that is
                    // misplaced, mis-scaled or missing its overlap.
                    EXPECT_GE(
                        testing::Psnr(tile, testing::Crop(expected, layout.TileRect(level, column, row))),
                        36.0)
                        << "overlap " << overlap << " level " << level << " tile " << column << "_" << row;
                }
            }
        }
    }
}

// Checks the JFIF density of every tile in row 0 of every level, for no resolution, 72 dpi and 300
// dpi.
TEST(DeepZoomWriter, WritesTheResolutionIntoEveryTile) {
    for (const int dpi : {0, 72, 300}) {
        TempFolder dir;
        testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(40, 20),
                               {.dotsPerInch = dpi, .tileSize = 16});
        const DeepZoomLayout layout(40, 20, 16, 1);
        for (int level = 0; level <= layout.TopLevel(); ++level) {
            for (int column = 0; column < layout.Columns(level); ++column) {
                const std::vector<uint8_t> jpeg = ReadWholeFile(TilePath(dir, level, column, 0));
                // The JFIF segment follows the start of image: FF E0, length, "JFIF\0", version,
                // unit, horizontal and vertical density (big-endian).
                ASSERT_GE(jpeg.size(), 18u);
                ASSERT_EQ(std::string(jpeg.begin() + 6, jpeg.begin() + 11), std::string("JFIF\0", 5));
                // Unit 1 means dots per inch. With 0 dpi the unit is 0 and both densities are 1,
                // which in JFIF gives only an aspect ratio.
                EXPECT_EQ(jpeg[13], dpi > 0 ? 1 : 0) << dpi << " dpi, level " << level;
                // The densities are big-endian pairs: 300 dpi is stored as 0x01 0x2C, 72 as 0x00
                // 0x48.
                EXPECT_EQ(jpeg[14] << 8 | jpeg[15], dpi > 0 ? dpi : 1) << dpi << " dpi, level " << level;
                EXPECT_EQ(jpeg[16] << 8 | jpeg[17], dpi > 0 ? dpi : 1) << dpi << " dpi, level " << level;
            }
        }
    }
}

// A grey that changes slowly from row to row, between 28 and 228, repeating about every 314 rows.
// Each row is uniform, so any sampled pixel of row y can be checked against Shade(y).
uint8_t Shade(int y) {
    return static_cast<uint8_t>(128 + 100 * std::sin(y / 50.0));
}

// A tall picture given a band at a time: the writer holds a few tile rows of each level, never
// the picture, and the reader one tile row of the full width.
TEST(DeepZoomWriter, HoldsOnlyTheTileRowsBeingMade) {
    // 40000 rows of 512 pixels, given in 80 bands of 500 rows.
    constexpr int kWidth = 512, kHeight = 40000, kTile = 254, kBand = 500;
    TempFolder dir;
    DeepZoomWriter writer(dir.File("m.dzi"), kWidth, kHeight);
    // Every level's tile row (tile size and both overlaps) plus a row or two on their way to the
    // level below; the levels' widths add up to less than twice the picture's.
    const std::size_t bound = std::size_t{kTile + 2 + 3} * 3 * 2 * kWidth;
    std::size_t most = 0;
    Bitmap band(kWidth, kBand);
    for (int y = 0; y < kHeight; y += kBand) {
        // The whole stride is filled, so every byte of the row holds the same shade.
        for (int row = 0; row < kBand; ++row) std::fill_n(band.Row(row), band.Stride(), Shade(y + row));
        writer.AddRows(band.Data(), band.Stride(), kBand);
        // The peak is taken after each band, when the writer holds the most it will hold for that
        // band.
        most = std::max(most, writer.BufferedBytes());
    }
    writer.Publish();
    EXPECT_LE(most, bound);
    // MemoryNeed, the writer's own estimate, must not be below what it actually held.
    EXPECT_LE(static_cast<int64_t>(most), DeepZoomWriter::MemoryNeed(kWidth, kHeight));
    // The 1.6-gigapixel poster: its rows would take almost 5 GB.
    EXPECT_LT(DeepZoomWriter::MemoryNeed(51200, 31800, {.threads = 16}), 100'000'000);
    // The peak must be under a fiftieth of the picture's 61,440,000 bytes, that is, under
    // 1,228,800 bytes.
    EXPECT_LT(most * 50, std::size_t{kWidth} * kHeight * 3);

    DeepZoomReader reader(dir.File("m.dzi"));
    // Before reading, and again after the last row, the reader holds at most one full-width tile
    // row: 254 × 3 × 512 = 390,144 bytes.
    EXPECT_LE(reader.BufferedBytes(), std::size_t{kTile} * 3 * kWidth);
    std::vector<uint8_t> row(3 * kWidth);
    for (int y = 0; y < kHeight; ++y) {
        // One row at a time through all 40000 rows. Every 997th row is sampled at the first byte
        // of pixel 200, within 3 levels for JPEG loss.
        reader.ReadRows(row.data(), row.size(), 1);
        if (y % 997 == 0) {
            EXPECT_NEAR(row[3 * 200], Shade(y), 3) << "row " << y;
        }
    }
    EXPECT_LE(reader.BufferedBytes(), std::size_t{kTile} * 3 * kWidth);
}

TEST(DeepZoomReader, GivesTheFullPictureBackRowByRow) {
    const Bitmap picture = testing::SmoothPicture(333, 251);
    for (const auto& [tileSize, overlap] : {std::pair{64, 1}, {50, 0}, {254, 1}}) {
        TempFolder dir;
        testing::WriteZoomable(dir.File("m.dzi"), picture, {.tileSize = tileSize, .overlap = overlap});
        DeepZoomReader reader(dir.File("m.dzi"), 2);
        ASSERT_EQ(reader.Width(), 333);
        ASSERT_EQ(reader.Height(), 251);
        Bitmap read(333, 251);
        int y = 0;
        // The counts add up to 251, the whole height. A count of 0 in the middle must neither fail
        // nor advance the reader.
        for (const int count : {1, 17, 64, 0, 169}) {
            reader.ReadRows(read.Row(y), read.Stride(), count);
            y += count;
        }
        EXPECT_EQ(reader.RowsRead(), 251);
        EXPECT_GE(testing::Psnr(read, picture), 36.0) << "tiles of " << tileSize;
        // After the last row, asking for one more throws.
        EXPECT_THROW(reader.ReadRows(read.Data(), read.Stride(), 1), PixadraError);
    }
}

TEST(DeepZoomReader, NamesTheTileThatFails) {
    TempFolder dir;
    testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(100, 100), {.tileSize = 32});
    // At 100 pixels and tiles of 32, column 2 and row 1 are interior, so the tile is 32 plus an
    // overlap of 1 on each side: the 34 × 34 in the expected messages.
    const std::string tile = TilePath(dir, 7, 2, 1);  // level 7 is the full picture
    const std::vector<uint8_t> good = ReadWholeFile(tile);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;  // empty: no tile at all
        const char* reason;
    };
    // For bytes that are no JPEG at all, the message only has to contain a quotation mark besides
    // the tile's path.
    const Case cases[] = {
        {"missing", {}, "Cannot open"},
        {"of another size", EncodeJpeg(testing::SmoothPicture(34, 33)), "is not a tile of 34 x 34 pixels"},
        {"larger than its place", EncodeJpeg(testing::SmoothPicture(300, 300)),
         "is not a tile of 34 x 34 pixels"},
        {"no JPEG", {'n', 'o', 'p', 'e'}, "\""},
    };
    for (const Case& c : cases) {
        // Each case starts with the tile removed. The case's bytes are then written, except in the
        // missing case.
        RemoveFile(tile);
        if (!c.bytes.empty()) testing::WriteFile(tile, std::string(c.bytes.begin(), c.bytes.end()));
        DeepZoomReader reader(dir.File("m.dzi"));
        std::vector<uint8_t> rows(3 * 100 * 40);
        // Rows 0 to 31 are tile row 0, which does not use the broken tile. The 33rd row needs tile
        // row 1, so the failure surfaces exactly there. A stride of 300 is 3 bytes × 100 pixels.
        reader.ReadRows(rows.data(), 300, 32);  // the first tile row is whole
        EXPECT_THAT([&] { reader.ReadRows(rows.data(), 300, 1); },
                    testing::ThrowsMessage<PixadraError>(
                        testing::AllOf(testing::HasSubstr(tile), testing::HasSubstr(c.reason))))
            << c.what;
    }
    // The good tile is restored, so the last checks concern only the description file.
    testing::WriteFile(tile, std::string(good.begin(), good.end()));
    EXPECT_THROW(DeepZoomReader(dir.File("missing.dzi")), FileError);
    // A description whose format is png is rejected as soon as the reader opens it.
    testing::WriteFile(dir.File("m.dzi"), "<Image Format=\"png\"/>");
    EXPECT_THROW(DeepZoomReader(dir.File("m.dzi")), DecodeError);
}

// Each refusal is a SizeError from the constructor. The check at the end shows that none of them
// created anything in the folder.
TEST(DeepZoomWriter, RefusesBadSizesAndOptionsBeforeAnyWork) {
    TempFolder dir, emptyLibrary;
    struct Case {
        int width, height;
        DeepZoomOptions options;
        const char* reason;
    };
    // Valid quality lies between 1 and 100. A density of 65536 is one more than JFIF's 16-bit
    // density field holds. The overlap must fit the tile size.
    const Case cases[] = {
        {0, 10, {}, "needs pixels"},
        {10, -1, {}, "needs pixels"},
        {10, 10, {.quality = 0}, "JPEG quality 0"},
        {10, 10, {.quality = 101}, "JPEG quality 101"},
        {10, 10, {.dotsPerInch = -1}, "-1 dots per inch"},
        {10, 10, {.dotsPerInch = 65536}, "65536 dots per inch"},
        {10, 10, {.tileSize = 0}, "tiles of 0 pixels"},
        {10, 10, {.tileSize = 9000}, "tiles of 9000 pixels"},
        {10, 10, {.tileSize = 8, .overlap = 9}, "cannot overlap by 9"},
        {10, 10, {.overlap = -1}, "cannot overlap by -1"},
    };
    for (const Case& c : cases) {
        EXPECT_THAT([&] { DeepZoomWriter(dir.File("m.dzi"), c.width, c.height, c.options); },
                    testing::ThrowsMessage<SizeError>(testing::HasSubstr(c.reason)))
            << c.reason;
    }
    // The description's name must end in ".dzi".
    EXPECT_THAT([&] { DeepZoomWriter(dir.File("m.jpg"), 10, 10); },
                testing::ThrowsMessage<FileError>(testing::HasSubstr("ends in \".dzi\"")));
    // A viewer library folder without openseadragon.min.js is refused, naming both the folder and
    // the file.
    EXPECT_THAT([&] { DeepZoomWriter(dir.File("m.dzi"), 10, 10, {.viewerLibrary = emptyLibrary.Path()}); },
                testing::ThrowsMessage<FileError>(testing::AllOf(
                    testing::HasSubstr(emptyLibrary.Path()), testing::HasSubstr("openseadragon.min.js"))));
    // A parent folder that does not exist is refused, naming the full path.
    EXPECT_THAT([&] { DeepZoomWriter(dir.File("no folder/m.dzi"), 10, 10); },
                testing::ThrowsMessage<FileError>(testing::HasSubstr("no folder/m.dzi")));
    EXPECT_TRUE(EntriesOf(dir.Path()).empty());
}

// A writer that stops before Publish(), for whatever reason, leaves the old mosaic as it was
// and nothing of its own.
TEST(DeepZoomWriter, UnfinishedWritersLeaveTheOldMosaicAlone) {
    TempFolder dir;
    const Bitmap picture = testing::SmoothPicture(90, 60);
    // The old mosaic: 50 × 50 needs 6 halvings to reach one pixel, so level 6 is its full picture,
    // and tile 1_1 exists there.
    testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(50, 50), {.tileSize = 16});
    const std::string oldDescription = testing::ReadFileText(dir.File("m.dzi"));
    const std::string oldTile = testing::ReadFileText(TilePath(dir, 6, 1, 1));
    const std::string oldPage = testing::ReadFileText(dir.File("m.html"));

    // Four ways a writer stops short. Each runs in a lambda, so the writer is destroyed before the
    // folder is checked.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"destroyed half way",
         [&] {
             DeepZoomWriter writer(dir.File("m.dzi"), 90, 60, {.tileSize = 16});
             // Half the rows, then the writer is destroyed without Publish.
             writer.AddRows(picture.Data(), picture.Stride(), 30);
         }},
        {"completed without its last row",
         [&] {
             DeepZoomWriter writer(dir.File("m.dzi"), 90, 60, {.tileSize = 16});
             writer.AddRows(picture.Data(), picture.Stride(), 59);
             // Publishing with 59 of 60 rows throws, and the message gives both counts.
             EXPECT_THAT([&] { writer.Publish(); },
                         testing::ThrowsMessage<PixadraError>(testing::HasSubstr("got 59 of its 60 rows")));
         }},
        {"given a row too many",
         [&] {
             DeepZoomWriter writer(dir.File("m.dzi"), 90, 60, {.tileSize = 16});
             writer.AddRows(picture.Data(), picture.Stride(), 60);
             // The extra row throws. From then on the writer is abandoned, and Publish refuses.
             EXPECT_THROW(writer.AddRows(picture.Data(), picture.Stride(), 1), PixadraError);
             EXPECT_THAT([&] { writer.Publish(); },
                         testing::ThrowsMessage<PixadraError>(testing::HasSubstr("abandoned")));
         }},
        {"on a full disk",
         [&] {
             DeepZoomWriter writer(dir.File("m.dzi"), 90, 60, {.tileSize = 16, .threads = 1});
             // While `full` lives, writing is capped at 100 bytes a file. With one thread, the
             // first tile written fails: 0_0 of level 7, the full picture of 90 × 60.
             testing::FileSizeLimit full(100);
             EXPECT_THAT(
                 [&] { writer.AddRows(picture.Data(), picture.Stride(), 60); },
                 testing::ThrowsMessage<FileError>(testing::HasSubstr(dir.File("m_files/7/0_0.jpg"))));
             // After the failure, further rows are refused.
             EXPECT_THROW(writer.AddRows(picture.Data(), picture.Stride(), 1), PixadraError);
         }},
    };
    for (const auto& [what, run] : cases) {
        run();
        // The listing equal to the trio shows that the stopped writer left no entry of its own.
        EXPECT_EQ(EntriesOf(dir.Path()), kTrio) << what;
        EXPECT_EQ(testing::ReadFileText(dir.File("m.dzi")), oldDescription) << what;
        EXPECT_EQ(testing::ReadFileText(TilePath(dir, 6, 1, 1)), oldTile) << what;
        EXPECT_EQ(testing::ReadFileText(dir.File("m.html")), oldPage) << what;
    }
}

// 300 × 200 has levels up to 9, but 50 × 40 only up to 6. After the replacement, levels 7 to 9
// must be gone, not mixed with the new ones.
TEST(DeepZoomWriter, ReplacesTheOldMosaicWhole) {
    TempFolder dir;
    testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(300, 200), {.tileSize = 64});
    const Bitmap picture = testing::SmoothPicture(50, 40);
    testing::WriteZoomable(dir.File("m.dzi"), picture, {.tileSize = 64});
    EXPECT_EQ(EntriesOf(dir.Path()), kTrio);
    EXPECT_EQ(EntriesOf(dir.File("m_files")),
              (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "viewer"}));
    // The description must be exactly the one for the new layout, with the overlap of 1 used by
    // default.
    EXPECT_EQ(testing::ReadFileText(dir.File("m.dzi")), DeepZoomDescription(DeepZoomLayout(50, 40, 64, 1)));
    // With tiles of 64, the full-picture level of 50 × 40 is a single tile, so it is compared with
    // the whole picture.
    EXPECT_GE(testing::Psnr(testing::ReadJpegFile(TilePath(dir, 6, 0, 0)), picture), 36.0);
}

// What fails on the way says the system's reason and the file it concerns, not a mere
// "Input/output error": the viewer's copy on a full disk, and a step of publishing that the
// system refuses (here a file squatting on the name of the folder the old parts go to).
TEST(DeepZoomWriter, FailuresSayTheSystemsReasonAndWhere) {
    const Bitmap picture = testing::SmoothPicture(40, 30);
    {
        TempFolder dir;
        // Complete is called here without publishing, so only the viewer's copy is exercised.
        DeepZoomWriter writer(dir.File("m.dzi"), 40, 30, {.tileSize = 16, .threads = 1});
        writer.AddRows(picture.Data(), picture.Stride(), 30);
        std::string message = "no error";
        {
            // The limit lasts only through Complete. The expected message names the viewer folder,
            // so it is the viewer's copy that exceeds the limit.
            testing::FileSizeLimit full(1000);
            try {  // caught here: a matcher may call twice
                writer.Complete();
            } catch (const FileError& error) {
                message = error.what();
            }
        }
        // The message must carry the text of EFBIG, not the generic EIO text.
        EXPECT_THAT(message, testing::AllOf(testing::HasSubstr(std::strerror(EFBIG)),
                                            testing::HasSubstr("m_files/viewer/"),
                                            testing::Not(testing::HasSubstr(std::strerror(EIO)))));
    }
    TempFolder dir;
    testing::WriteZoomable(dir.File("m.dzi"), picture, {.tileSize = 16});
    const std::string oldPage = testing::ReadFileText(dir.File("m.html"));
    // The second half goes through the generic route. OpenMosaicFile gives a PictureWriter, and
    // Complete leaves the new parts under a name containing ".tmp-".
    const std::unique_ptr<PictureWriter> writer =
        OpenMosaicFile(MosaicFormat::DeepZoom, dir.File("m.dzi"), 40, 30, {});
    writer->AddRows(picture.Data(), picture.Stride(), 30);
    writer->Complete();
    std::string aside;
    // The aside name is derived by putting ".old-" in place of the 5 characters of ".tmp-" and
    // keeping what follows. For example, "m_files.tmp-x1" gives "m_files.old-x1".
    for (const std::string& name : EntriesOf(dir.Path())) {
        const std::size_t at = name.find(".tmp-");
        if (at != std::string::npos) aside = dir.File(name.substr(0, at) + ".old-" + name.substr(at + 5));
    }
    ASSERT_FALSE(aside.empty());
    // A file already on that name makes the step that moves the old parts aside fail with EEXIST.
    testing::WriteFile(aside, "in the way");
    std::string message = "no error";
    try {
        ReplaceMosaicAndTable(*writer, dir.File("m.dzi"), nullptr, dir.File("m.dzi.source.csv"));
    } catch (const FileError& error) {
        message = error.what();
    }
    EXPECT_THAT(message, testing::AllOf(testing::HasSubstr(dir.File("m.dzi")), testing::HasSubstr(aside),
                                        testing::HasSubstr(std::strerror(EEXIST)),
                                        testing::Not(testing::HasSubstr(std::strerror(EIO)))));
    // The refused replacement leaves the old page as it was.
    EXPECT_EQ(testing::ReadFileText(dir.File("m.html")), oldPage);
}

}  // namespace
}  // namespace pixadra
