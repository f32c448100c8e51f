/*
 * Tests how a mosaic's tile size is worked out from an area and a shape, and how CreatePicture
 * composes a CellGrid into a BMP file. Tile sizes are checked against fixed cases and against the
 * size CropToShape scales a tile to. CompositionTest holds the session, the grid and a temporary
 * folder; ComposedMosaicTest adds three picture tiles to a database in that folder. Its FillGrid
 * must run before each CreatePicture call. The composition tests cover: the picture's size, white
 * blocks for cells without a tile, each block's pixels, identical bytes across thread counts and
 * decoding modes, progress, errors, refused sizes and colour correction.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "imaging/Resampling.h"
#include "reference/Composition.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

using testing::Rgb;

TEST(MosaicTileSizeTest, SizesOfTheOptionsComeBackExactly) {
    struct Case {
        int64_t area;
        TileShape shape;
        int32_t width, height;
    };
    // The sizes keep the shape's proportion: 28 x 21 is exactly 588. 27 x 36 = 972 stays under
    // 1000, while the next 3:4 size, 30 x 40, would be 1200. Areas too small for the proportion,
    // such as 5, give 0 x 0.
    const Case cases[] = {
        {900, TileShape::Square, 30, 30},     {1200, TileShape::Portrait, 30, 40},
        {1200, TileShape::Landscape, 40, 30}, {588, TileShape::Landscape, 28, 21},
        {2500, TileShape::Square, 50, 50},    {0, TileShape::Square, 0, 0},
        {5, TileShape::Landscape, 0, 0},      {1000, TileShape::Portrait, 27, 36},
    };
    for (const Case& c : cases) {
        const TilePixels size = MosaicTileSize(c.area, c.shape);
        EXPECT_EQ(size.width, c.width) << c.area << " shape " << c.shape;
        EXPECT_EQ(size.height, c.height) << c.area << " shape " << c.shape;
    }
    // 3 is none of the shapes used here, and an unknown shape throws rather than returning a size.
    EXPECT_THROW(MosaicTileSize(900, static_cast<TileShape>(3)), PixadraError);
}

// A tile is cut and scaled to exactly the size its cell is composed at, for every shape and the
// areas of every small tile and a spread of larger ones.
TEST(MosaicTileSizeTest, AgreesWithTheSizeTilesAreScaledTo) {
    for (TileShape shape : kTileShapes) {
        // Areas are tried one by one up to 5000, then in steps of 37, so the loop covers every
        // small area without running through all 250000.
        for (int64_t area = 1; area <= 250000; area += (area < 5000 ? 1 : 37)) {
            const TilePixels size = MosaicTileSize(area, shape);
            // Areas that give no tile, such as 5 for a landscape, have nothing to scale to and are
            // skipped.
            if (size.width == 0 || size.height == 0) continue;
            // The 12 x 12 source differs from most target sizes, so the dimensions after cropping
            // can only come from scaling to the cell's size.
            Bitmap tile(12, 12);
            ASSERT_TRUE(CropToShape(tile, shape, area, 0, true));
            ASSERT_EQ(tile.Width(), size.width) << area << " shape " << shape;
            ASSERT_EQ(tile.Height(), size.height) << area << " shape " << shape;
        }
    }
}

class CompositionTest : public ::testing::Test {
  protected:
    testing::TestSession session;
    CellGrid grid;  // the cells with the tiles they show
    // The name is appended straight onto the folder's path.
    std::string Database(const std::string& name) const { return folder.Path() + name; }

    // Holds the tile database and every output file of a test.
    testing::TempFolder folder;
};

TEST_F(CompositionTest, GridWithoutTilesGivesAWhiteMosaicOfFullSize) {
    struct Case {
        int columns, rows;
        int64_t area;
        TileShape shape;
        int width, height;
    };
    const Case cases[] = {{38, 28, 900, TileShape::Square, 1140, 840},
                          {44, 25, 1200, TileShape::Portrait, 1320, 1000},
                          {3, 2, 1200, TileShape::Landscape, 120, 60}};
    for (const Case& c : cases) {
        // The grid is replaced for each case, so no tiles are left over from the previous case.
        grid = testing::EmptyGrid(c.columns, c.rows);
        const std::string out = folder.File("white.bmp");
        CreatePicture(session, grid, out, c.area, c.shape, folder.Path());
        const Bitmap mosaic = testing::ReadMosaic(out);
        EXPECT_EQ(mosaic.Width(), c.width);
        EXPECT_EQ(mosaic.Height(), c.height);
        EXPECT_TRUE(testing::BlockIsWhite(mosaic, 0, 0, c.width, c.height));
        // BMP rows are padded to a multiple of four bytes. For the first case, 1140 pixels x 3 =
        // 3420 bytes per row needs no padding, so the file is 3420 x 840 + 54 header bytes =
        // 2872854.
        const int64_t rowBytes = (int64_t{c.width} * 3 + 3) / 4 * 4;
        EXPECT_EQ(FileSize(out), rowBytes * c.height + 54);
    }
}

// Three tiles of other proportions than the shape, cells sharing tiles, cells without tile.
class ComposedMosaicTest : public CompositionTest {
  protected:
    // Appends the three pictures to one database in order and records where each starts.
    void SetUp() override {
        Bitmap striped = testing::SolidPicture(346, 259, {200, 30, 40});
        for (int y = 0; y < 259; ++y)
            for (int x = 0; x < 346; x += 40) striped.Row(y)[x * 3] = 255;  // blue lines show the cut
        Bitmap tall = testing::SolidPicture(120, 300, {10, 220, 30});
        for (int x = 0; x < 120; ++x) tall.Row(150)[x * 3 + 2] = 0;  // a line across the middle
        const Bitmap grey = testing::SolidPicture(64, 48, {128, 128, 128});
        const Bitmap* pictures[] = {&striped, &tall, &grey};
        for (const Bitmap* picture : pictures) {
            const int32_t offset = testing::AppendPictureTile(Database("tiles"), *picture,
                                                              testing::UniformSignature({0, 0, 0}), "x");
            offsets.push_back(offset);
        }
        // Each tile runs up to the next one's offset; the last runs to the end of the .dat file,
        // which only works because nothing else is appended after it.
        sizes = {offsets[1] - offsets[0], offsets[2] - offsets[1],
                 static_cast<int32_t>(FileSize(Database("tiles") + ".dat")) - offsets[2]};
    }

    // Cell (c, r) gets tile (c + 2 r) % 4, where 3 means no tile.
    void FillGrid(int columns, int rows) {
        grid = testing::EmptyGrid(columns, rows);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                // For example, cell (0, 1) gets tile 2, the grey one, and cell (1, 1) gets 3 and
                // stays empty.
                const int t = (c + 2 * r) % 4;
                if (t < 3) testing::PlaceTile(grid, c, r, "tiles", offsets[t], sizes[t]);
            }
    }

    // Indexed by tile number 0 to 2; SetUp fills both before any test uses them.
    std::vector<int32_t> offsets, sizes;
};

TEST_F(ComposedMosaicTest, EveryBlockHoldsItsTileCutAndScaled) {
    struct Case {
        TileShape shape;
        int64_t area;
    };
    const Case cases[] = {
        {TileShape::Landscape, 28 * 21}, {TileShape::Portrait, 30 * 40}, {TileShape::Square, 25 * 25}};
    for (const Case& c : cases) {
        // The grid is refilled for each shape, since composing must not depend on state left by
        // the previous case.
        FillGrid(5, 3);
        const TilePixels size = MosaicTileSize(c.area, c.shape);
        const std::string out = folder.File("mosaic.bmp");
        CreatePicture(session, grid, out, c.area, c.shape, folder.Path());
        const Bitmap mosaic = testing::ReadMosaic(out);
        // The mosaic is the grid's columns and rows times the tile size, e.g. 5 x 28 = 140 by 3 x
        // 21 = 63 for the landscape case.
        ASSERT_EQ(mosaic.Width(), 5 * size.width);
        ASSERT_EQ(mosaic.Height(), 3 * size.height);
        for (int col = 0; col < 5; ++col)
            for (int r = 0; r < 3; ++r) {
                const int t = (col + 2 * r) % 4;
                const int x0 = col * size.width, y0 = r * size.height;
                if (t == 3) {
                    EXPECT_TRUE(testing::BlockIsWhite(mosaic, x0, y0, size.width, size.height))
                        << col << "," << r;
                    continue;
                }
                // The expected block is the tile decoded, cut and scaled on its own, so any
                // difference points to the composition rather than the scaling.
                const Bitmap tile =
                    testing::ExpectedTile(Database("tiles"), offsets[t], sizes[t], c.shape, c.area);
                ASSERT_EQ(tile.Width(), size.width);
                EXPECT_TRUE(testing::BlockEquals(mosaic, x0, y0, tile))
                    << "shape " << c.shape << " cell " << col << "," << r;
            }
        // The grey tile stays grey after the JPEG round trip and scaling.
        const uint8_t* grey = mosaic.Row(size.height + 1) + 3;  // cell (0, 1) has tile 2
        EXPECT_NEAR(grey[0], 128, 3);
        EXPECT_NEAR(grey[1], 128, 3);
    }
}

// The reference decodes every cell separately; each thread count must write exactly the same file
// bytes.
TEST_F(ComposedMosaicTest, ParallelCompositionIsByteForByteTheCellByCellOne) {
    FillGrid(9, 7);
    CompositionOptions reference;
    reference.decodeEveryCell = true;
    CreatePicture(session, grid, folder.File("reference.bmp"), 28 * 21, TileShape::Landscape, folder.Path(),
                  {}, reference);
    const std::vector<uint8_t> expected = ReadWholeFile(folder.File("reference.bmp"));
    for (int threads : {1, 2, 4}) {
        CompositionOptions options;
        options.threads = threads;
        CreatePicture(session, grid, folder.File("fast.bmp"), 28 * 21, TileShape::Landscape, folder.Path(),
                      {}, options);
        EXPECT_EQ(ReadWholeFile(folder.File("fast.bmp")), expected) << threads << " threads";
    }
}

TEST_F(ComposedMosaicTest, ProgressFollowsTheCellsWithTilesColumnByColumn) {
    FillGrid(5, 3);
    // Cells with a tile, column by column: k = c * 3 + r + 1 of 15, percentage Trunc(k / 0.15).
    std::vector<int> expected;
    for (int c = 0; c < 5; ++c)
        for (int r = 0; r < 3; ++r) {
            if ((c + 2 * r) % 4 == 3) continue;
            // k counts every cell in column order, including those without a tile, out of 15. For
            // example, k = 1 gives Trunc(6.67) = 6 and k = 15 gives 100. Cells (1, 1), (3, 0) and
            // (3, 2) are skipped, so k = 5, 10 and 12 produce no step.
            const int p = static_cast<int>(Trunc((c * 3 + r + 1) / (15.0L / 100)));
            // A percentage equal to the previous one is reported only once.
            if (expected.empty() || expected.back() != p) expected.push_back(p);
        }
    // Progress is expected to start at 0 and to return to 0 after the last percentage.
    expected.insert(expected.begin(), 0);
    expected.push_back(0);
    for (bool everyCell : {true, false}) {
        testing::ProgressRecorder recorder;
        CompositionOptions options;
        options.decodeEveryCell = everyCell;
        options.threads = 2;
        CreatePicture(session, grid, folder.File("progress.bmp"), 588, TileShape::Landscape, folder.Path(),
                      recorder.Outputs(), options);
        EXPECT_EQ(recorder.positions, expected) << everyCell;
        // The label is the gauge message while composing and an empty label at the end.
        EXPECT_EQ(recorder.labels,
                  (std::vector<std::string>{
                      GetLanguageWord(session.messages, "GaugeMessages", "CreatePicture"), ""}));
    }
}

TEST_F(ComposedMosaicTest, TileErrorEndsCompositionAndLeavesTheEarlierFileAsItWas) {
    const int32_t broken1 = testing::AppendBrokenTile(Database("tiles"), "broken");
    const int32_t broken2 = testing::AppendBrokenTile(Database("tiles"), "broken too");
    const std::string out = folder.File("mosaic.bmp");
    // Contents that must survive every failure, so a partly written mosaic would show up.
    testing::WriteFile(out, "earlier mosaic");
    struct Case {
        const char* what;
        std::string database;
        int32_t offset, size;
        std::string expectedInMessage;
    };
    const Case cases[] = {
        // Named as the edit page lists it: tile 3 of 0..4, and its picture.
        {"corrupt JPEG", "tiles", broken1, 14,
         testing::WordsBefore(session.messages, "DamagedTile", {"3", "/pictures/broken", "tiles"})},
        // The index lists no tile of 5000 bytes there: only its offset can name it.
        {"beyond the data file", "tiles", broken2, 5000, "offset " + std::to_string(broken2)},
        {"missing database", "gone", 0, 10, "gone"},
    };
    for (const Case& c : cases) {
        for (bool everyCell : {true, false}) {
            // The grid is refilled for each run so that the cells placed below are the only broken
            // ones.
            FillGrid(6, 4);
            // The first failing cell in column order decides the error: (1, 2) comes before (4, 0).
            testing::PlaceTile(grid, 4, 0, "tiles", broken2, 14);
            testing::PlaceTile(grid, 1, 2, c.database, c.offset, c.size);
            CompositionOptions options;
            options.decodeEveryCell = everyCell;
            options.threads = 3;
            EXPECT_THAT(
                [&] {
                    CreatePicture(session, grid, out, 588, TileShape::Landscape, folder.Path(), {}, options);
                },
                testing::ThrowsMessage<PixadraError>(testing::HasSubstr(c.expectedInMessage)))
                << c.what;
            EXPECT_EQ(testing::ReadFileText(out), "earlier mosaic") << c.what;
            // Three is the number of files the tile database and the earlier mosaic leave in the
            // folder; a temporary output left behind would raise the count.
            EXPECT_EQ(ListFolder(folder.Path()).files.size(), 3u) << c.what << ": a temporary file was left";
        }
    }
}

TEST_F(CompositionTest, RefusesImpossibleSizesBeforeAllocating) {
    grid = testing::EmptyGrid(40000, 2);
    // At 2000 x 1500 pixels per tile, 40000 columns would make a picture 80000000 pixels wide.
    EXPECT_THROW(CreatePicture(session, grid, folder.File("huge.bmp"), 2000 * 1500, TileShape::Landscape,
                               folder.Path()),
                 SizeError);
    grid = testing::EmptyGrid(2, 2);
    // An area of 5 gives a 0 x 0 tile, so the picture would have no pixels at all.
    EXPECT_THROW(
        CreatePicture(session, grid, folder.File("none.bmp"), 5, TileShape::Landscape, folder.Path()),
        SizeError);
    // A file exists for neither case, so both sizes are refused before any output is opened.
    EXPECT_FALSE(FileExists(folder.File("huge.bmp")));
    EXPECT_FALSE(FileExists(folder.File("none.bmp")));
}

// Colour correction: each placed tile's mean lands P % of the way from the tile's own mean to
// its cell's, on both ways of composing.
TEST_F(ComposedMosaicTest, CorrectedTilesTakeTheirCellsTone) {
    const Rgb cellColors[] = {{90, 110, 20}, {150, 60, 90}, {60, 160, 120}};
    const int64_t area = 28 * 21;
    const TilePixels size = MosaicTileSize(area, TileShape::Landscape);
    for (int percent : {30, 100}) {
        for (bool everyCell : {false, true}) {
            FillGrid(5, 3);
            for (int c = 0; c < 5; ++c)
                for (int r = 0; r < 3; ++r)
                    grid[c][r].Signature = testing::UniformSignature(cellColors[(c + r) % 3]);
            const std::string out = folder.File("corrected.bmp");
            CreatePicture(session, grid, out, area, TileShape::Landscape, folder.Path(), {},
                          {.decodeEveryCell = everyCell, .colorCorrection = percent});
            const Bitmap mosaic = testing::ReadMosaic(out);
            for (int c = 0; c < 5; ++c)
                for (int r = 0; r < 3; ++r) {
                    const int t = (c + 2 * r) % 4;
                    if (t == 3) continue;
                    const Bitmap tile = testing::ExpectedTile(Database("tiles"), offsets[t], sizes[t],
                                                              TileShape::Landscape, area);
                    const Bitmap placed =
                        CropBitmap(mosaic, c * size.width, r * size.height, size.width, size.height);
                    const Rgb cell = cellColors[(c + r) % 3];
                    // The target is in blue, green, red order to match the byte order of a pixel.
                    const double target[3] = {double(cell.blue), double(cell.green), double(cell.red)};
                    for (int ch = 0; ch < 3; ++ch) {
                        double before = 0, after = 0;
                        for (int y = 0; y < tile.Height(); ++y)
                            for (int x = 0; x < tile.Width(); ++x) {
                                before += tile.Row(y)[x * 3 + ch];
                                after += placed.Row(y)[x * 3 + ch];
                            }
                        const double pixels = double(tile.Width()) * tile.Height();
                        before /= pixels;
                        after /= pixels;
                        // The tolerance of 0.5 allows for rounding. For example, at 30 %, a
                        // channel mean of 128 with a target of 90 should land at 128 + 0.3 x (90 -
                        // 128) = 116.6.
                        EXPECT_NEAR(after, before + percent / 100.0 * (target[ch] - before), 0.5 + 1e-9)
                            << "cell " << c << "," << r << " channel " << ch << " percent " << percent
                            << (everyCell ? " cell by cell" : "");
                    }
                }
        }
    }
}

}  // namespace
}  // namespace pixadra
