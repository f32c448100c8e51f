/*
 * Checks the fitting functions of Resampling.h against tables of sizes. ReduceToArea shrinks a
 * picture towards a target area, CropToShape cuts a rectangle of a tile shape and sizes it,
 * MosaicTileSize gives the tile for an area, and FitIntoBox scales a copy into a box. Uniformly
 * filled bitmaps check sizes and colour. PositionBitmap gives each column a distinct value, so a
 * crop taken at the wrong offset fails the comparison against one built separately with CropBitmap
 * and BoxResample from an untouched copy.
 */
#include <gtest/gtest.h>

#include "imaging/Resampling.h"
#include "support/Errors.h"

namespace pixadra {
namespace {

// Every pixel tells its position: blue and green the column, red the row.
Bitmap PositionBitmap(int width, int height) {
    // Three bytes per pixel; x is split over two bytes, so columns up to 65535 stay distinct,
    // while rows keep only the low eight bits of y.
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint8_t* p = bitmap.Row(y) + 3 * x;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(x >> 8);
            p[2] = static_cast<uint8_t>(y);
        }
    }
    return bitmap;
}

// One ReduceToArea call: the source size, the target and minimum areas, the expected return value
// and the size the bitmap must have afterwards.
struct ReduceCase {
    int width, height;
    int64_t targetArea, minArea;
    bool result;
    int expectedWidth, expectedHeight;
};

class ReduceToAreaCases : public ::testing::TestWithParam<ReduceCase> {};

TEST_P(ReduceToAreaCases, GivesTheExpectedSize) {
    const ReduceCase& c = GetParam();
    Bitmap bitmap(c.width, c.height);
    bitmap.Fill(40, 80, 120);
    // The table expects 640 x 480 to become 346 x 259, area 89,614, just under the 90,000 target;
    // 100 x 100 (area 10,000) is under the 22,500 minimum and returns false unchanged, while 150 x
    // 150 equals the minimum and is accepted.
    EXPECT_EQ(ReduceToArea(bitmap, c.targetArea, c.minArea), c.result);
    Bitmap expected(c.expectedWidth, c.expectedHeight);
    expected.Fill(40, 80, 120);
    // Both bitmaps carry one colour, so equality checks the size and that resizing a uniform
    // picture keeps its colour.
    EXPECT_EQ(bitmap, expected);
}

// 200 x 150 is never enlarged; 20000 x 2 would truncate to 0 rows and keeps one.
INSTANTIATE_TEST_SUITE_P(Cases, ReduceToAreaCases,
                         ::testing::Values(ReduceCase{640, 480, 90000, 22500, true, 346, 259},
                                           ReduceCase{3000, 4000, 90000, 22500, true, 259, 345},
                                           ReduceCase{200, 150, 90000, 22500, true, 200, 150},
                                           ReduceCase{100, 100, 90000, 22500, false, 100, 100},
                                           ReduceCase{150, 150, 90000, 22500, true, 150, 150},
                                           ReduceCase{20000, 2, 2500, 625, true, 5000, 1},
                                           ReduceCase{0, 0, 90000, 0, true, 0, 0}));

// Shape codes go through TileShapeFromCode: 0 square, 1 portrait, 2 landscape, as the
// MosaicTileSize table shows with 300 x 300, 258 x 344 and 344 x 258.
struct CropCase {
    const char* name;
    int width, height, shape;
    int64_t targetArea, minArea;
    bool forceSize;
    int left, top, cropWidth, cropHeight;  // the rectangle cut from the picture
    int expectedWidth, expectedHeight;     // the size it is brought to
};

class CropToShapeCases : public ::testing::TestWithParam<CropCase> {};

TEST_P(CropToShapeCases, CutsTheRectangleAndSizesIt) {
    const CropCase& c = GetParam();
    const Bitmap source = PositionBitmap(c.width, c.height);
    Bitmap bitmap = source;
    // In these cases the crop sides are whole multiples of the 3 : 4 unit: 200 x 400 as portrait
    // holds 66 units, 198 x 264, centred at top (400 - 264) / 2 = 68. Without forceSize a crop
    // under the target area is kept (225 x 300 is 67,500 < 90,000) and a larger one is brought to
    // the tile size; every forced case ends at the tile size.
    ASSERT_TRUE(CropToShape(bitmap, TileShapeFromCode(c.shape), c.targetArea, c.minArea, c.forceSize));
    Bitmap expected = CropBitmap(source, c.left, c.top, c.cropWidth, c.cropHeight);
    // Resampled only when the size changes, so a kept crop must match CropBitmap exactly; the call
    // uses the same bitmap as source and target.
    if (c.expectedWidth != c.cropWidth || c.expectedHeight != c.cropHeight) {
        BoxResample(expected, expected, c.expectedWidth, c.expectedHeight);
    }
    EXPECT_EQ(bitmap.Width(), c.expectedWidth);
    EXPECT_EQ(bitmap.Height(), c.expectedHeight);
    EXPECT_EQ(bitmap, expected);
}

// Target area of a 300 x 300 tile and minimum area of a 150 x 150 one.
constexpr int64_t kB300 = 300 * 300;
constexpr int64_t kM150 = 150 * 150;

INSTANTIATE_TEST_SUITE_P(
    Cases, CropToShapeCases,
    ::testing::Values(
        CropCase{"Square400x300IsTheTarget", 400, 300, 0, kB300, kM150, false, 50, 0, 300, 300, 300, 300},
        CropCase{"Portrait400x300KeepsItsCrop", 400, 300, 1, kB300, kM150, false, 87, 0, 225, 300, 225, 300},
        CropCase{"Portrait400x300Forced", 400, 300, 1, kB300, kM150, true, 87, 0, 225, 300, 258, 344},
        CropCase{"Square346x259OffsetRoundsUp", 346, 259, 0, kB300, kM150, false, 44, 0, 259, 259, 259, 259},
        CropCase{"Landscape640x480IsWhole", 640, 480, 2, kB300, kM150, false, 0, 0, 640, 480, 344, 258},
        CropCase{"Portrait500x500ToTile", 500, 500, 1, 1200, 0, true, 62, 0, 375, 500, 30, 40},
        CropCase{"PortraitTooNarrow", 200, 400, 1, 1200, 0, false, 0, 68, 198, 264, 30, 40},
        CropCase{"LandscapeTooNarrow", 300, 400, 2, kB300, 0, false, 0, 87, 300, 225, 300, 225},
        CropCase{"LandscapeTooWide", 1000, 300, 2, 1200, 0, false, 300, 0, 400, 300, 40, 30},
        CropCase{"PortraitExactRatio", 30, 40, 1, 1200, 0, false, 0, 0, 30, 40, 30, 40},
        CropCase{"SquareTallHalfRoundsDown", 300, 401, 0, kB300, 0, false, 0, 50, 300, 300, 300, 300},
        CropCase{"SquareTallHalfRoundsUp", 300, 403, 0, kB300, 0, false, 0, 52, 300, 300, 300, 300},
        CropCase{"SmallLandscapeStays", 40, 30, 2, kB300, 0, false, 0, 0, 40, 30, 40, 30},
        CropCase{"SmallLandscapeForcedUp", 40, 30, 2, kB300, 0, true, 0, 0, 40, 30, 344, 258},
        CropCase{"TileForTheMosaic", 346, 259, 2, 28 * 21, 0, true, 1, 0, 344, 258, 28, 21}),
    [](const auto& test) { return std::string(test.param.name); });

// Area 100 is under the minimum of 101, so each shape is refused even with forceSize and the
// pixels stay untouched.
TEST(CropToShape, RefusesPicturesBelowTheMinimumArea) {
    for (TileShape shape : kTileShapes) {
        Bitmap bitmap = PositionBitmap(10, 10);
        const Bitmap before = bitmap;
        EXPECT_FALSE(CropToShape(bitmap, shape, 100, 101, true));
        EXPECT_EQ(bitmap, before);
    }
}

TEST(CropToShape, RefusesAnUnknownShape) {
    Bitmap bitmap = PositionBitmap(40, 30);
    const Bitmap before = bitmap;
    EXPECT_THROW(CropToShape(bitmap, static_cast<TileShape>(3), 1200, 0, true), PixadraError);
    EXPECT_THROW(TileShapeFromCode(3), PixadraError);
    EXPECT_THROW(TileShapeFromCode(-1), PixadraError);
    EXPECT_EQ(bitmap, before);
}

struct TargetCase {
    int shape;
    int64_t targetArea;
    int width, height;
};

// The cases fit floor(sqrt(area / 12)) units of 3 x 4: 90,000 gives 86 units, 258 x 344; 11 gives
// none, 0 x 0. Squares take the floor of the root, 2,499 giving 49.
TEST(MosaicTileSize, GivesTheTileSizeOfAnArea) {
    const TargetCase cases[] = {
        {0, 90000, 300, 300}, {1, 90000, 258, 344}, {2, 90000, 344, 258}, {1, 1200, 30, 40},
        {2, 1200, 40, 30},    {0, 2500, 50, 50},    {2, 28 * 21, 28, 21}, {0, 2499, 49, 49},
        {1, 0, 0, 0},         {1, 11, 0, 0},
    };
    for (const TargetCase& c : cases) {
        const TilePixels size = MosaicTileSize(c.targetArea, TileShapeFromCode(c.shape));
        EXPECT_EQ(size.width, c.width) << c.shape << " " << c.targetArea;
        EXPECT_EQ(size.height, c.height) << c.shape << " " << c.targetArea;
    }
}

struct FitCase {
    int width, height, boxWidth, boxHeight;
    bool result;
    int expectedWidth, expectedHeight;
};

class FitIntoBoxCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitIntoBoxCases, FitsAndKeepsTheSource) {
    const FitCase& c = GetParam();
    Bitmap source(c.width, c.height);
    source.Fill(1, 128, 255);
    const Bitmap sourceBefore = source;
    // The target starts as 3 x 3, so a refused call must keep that size and a stale size would
    // show; 3000 x 4000 into 260 x 195 is bound by height and gets 146 x 195 (146.25 truncated).
    Bitmap target(3, 3);
    const Bitmap targetBefore = target;
    EXPECT_EQ(FitIntoBox(source, target, c.boxWidth, c.boxHeight), c.result);
    EXPECT_EQ(source, sourceBefore);
    if (!c.result) {
        EXPECT_EQ(target, targetBefore);
        return;
    }
    Bitmap expected(c.expectedWidth, c.expectedHeight);
    expected.Fill(1, 128, 255);
    EXPECT_EQ(target, expected);
}

// 100 x 50 is copied unchanged; 260 x 100 is not strictly smaller than the box and is
// resampled to its own size; 1000 x 1 would become 0 pixels high.
INSTANTIATE_TEST_SUITE_P(Cases, FitIntoBoxCases,
                         ::testing::Values(FitCase{4000, 3000, 260, 195, true, 260, 195},
                                           FitCase{3000, 4000, 260, 195, true, 146, 195},
                                           FitCase{100, 50, 260, 195, true, 100, 50},
                                           FitCase{1000, 1000, 260, 195, true, 195, 195},
                                           FitCase{260, 100, 260, 195, true, 260, 100},
                                           FitCase{0, 0, 260, 195, true, 0, 0},
                                           FitCase{0, 300, 260, 195, false, 0, 0},
                                           FitCase{1000, 1, 100, 100, false, 0, 0}));

TEST(FitIntoBox, CopiesASmallPictureExactly) {
    const Bitmap source = PositionBitmap(100, 50);
    Bitmap target;
    ASSERT_TRUE(FitIntoBox(source, target, 260, 195));
    EXPECT_EQ(target, source);
}

}  // namespace
}  // namespace pixadra
