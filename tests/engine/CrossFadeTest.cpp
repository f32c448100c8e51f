/*
 * Tests for cropping the original picture to the tile grid and cross-fading it into a mosaic BMP.
 * The fixture's SetUp writes a random 1000 x 700 picture and a random 240 x 180 mosaic as BMP
 * files in a temporary folder, and the tests read those files back through the code under test.
 * Each expected result is built from the in-memory bitmaps with CropBitmap, BoxResample and
 * BlendBitmaps, then compared whole with the result.
 */
#include <gtest/gtest.h>

#include <random>

#include "common/TestSupport.h"
#include "engine/matching/TileGrid.h"
#include "engine/mosaic/CrossFade.h"
#include "imaging/Blend.h"
#include "imaging/BmpWriter.h"
#include "imaging/PictureCeiling.h"
#include "imaging/Resampling.h"

namespace pixadra {
namespace {

// A seeded mt19937 gives the same bytes for a seed on every run; each byte is the low 8 bits of
// one draw.
Bitmap RandomBitmap(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bitmap bitmap(width, height);
    for (std::size_t i = 0; i < bitmap.ByteCount(); ++i) bitmap.Data()[i] = static_cast<uint8_t>(random());
    return bitmap;
}

class CrossFadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveBitmapAsBmp(original_, inputPath_);
        SaveBitmapAsBmp(mosaic_, mosaicPath_);
    }

    testing::TempFolder folder_;
    // These members are initialised in declaration order, so folder_ exists before File names the
    // two paths.
    const std::string inputPath_ = folder_.File("picture.bmp");
    const std::string mosaicPath_ = folder_.File("mosaic.bmp");
    const Bitmap original_ = RandomBitmap(1000, 700, 1);
    const Bitmap mosaic_ = RandomBitmap(240, 180, 2);
};

struct GridCropCase {
    int64_t tiles;
    int32_t columns, rows;
    int width, height;
};

// 1000 x 700 in 10 x 7 cells is used whole; in 12 x 9 cells only 83 * 12 by 77 * 9 pixels.
TEST_F(CrossFadeTest, CropOriginalToGridKeepsTheCellsArea) {
    // The grid is asserted before the crop so that a change in CalcTileGrid fails there, not as a
    // bitmap mismatch.
    const GridCropCase cases[] = {{70, 10, 7, 1000, 700}, {117, 12, 9, 996, 693}};
    for (const GridCropCase& c : cases) {
        const GridSize grid = CalcTileGrid(1000, 700, c.tiles, TileShape::Square);
        ASSERT_EQ(grid.Columns, c.columns);
        ASSERT_EQ(grid.Rows, c.rows);
        Bitmap target;
        ASSERT_TRUE(CropOriginalToGrid(target, inputPath_, c.tiles, TileShape::Square));
        EXPECT_EQ(target, CropBitmap(original_, 0, 0, c.width, c.height));
    }
}

TEST_F(CrossFadeTest, CropOriginalToGridFailsWithoutTouchingTheTarget) {
    Bitmap target(2, 2);
    const Bitmap before = target;
    // Each call fails in a different way: missing file, too many tiles, unknown shape. The target
    // must still equal its 2 x 2 copy afterwards.
    EXPECT_FALSE(CropOriginalToGrid(target, folder_.File("gone.bmp"), 70, TileShape::Square));
    EXPECT_FALSE(CropOriginalToGrid(target, inputPath_, 10000000, TileShape::Square));    // no cell fits
    EXPECT_FALSE(CropOriginalToGrid(target, inputPath_, 70, static_cast<TileShape>(5)));  // no such shape
    EXPECT_EQ(target, before);
}

TEST_F(CrossFadeTest, MixesTheResampledPictureIntoTheMosaic) {
    // 117 square tiles crop the picture to 996 x 693, which is then box-resampled in place to the
    // mosaic's 240 x 180.
    Bitmap expectedPicture = CropBitmap(original_, 0, 0, 996, 693);
    BoxResample(expectedPicture, expectedPicture, 240, 180);
    for (int percent : {0, 37, 50, 100}) {
        // The result starts at 5 x 5, so the comparison shows that it is replaced by a result of
        // the blend's size.
        Bitmap result(5, 5);
        ASSERT_TRUE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 117, TileShape::Square, percent, result))
            << percent;
        Bitmap expected;
        // The weight is the picture's share: 0% must give the mosaic and 100% the resampled
        // picture, as checked below.
        ASSERT_TRUE(BlendBitmaps(mosaic_, expectedPicture, expected, percent / 100.0L));
        EXPECT_EQ(result, expected) << percent << "%";
        if (percent == 0) {
            EXPECT_EQ(result, mosaic_);
        }
        if (percent == 100) {
            EXPECT_EQ(result, expectedPicture);
        }
    }
}

// The picture is held to the ceiling on pictures read; the mosaic BMP is not.
TEST(CrossFadeCeiling, AppliesToThePictureNotToTheMosaic) {
    testing::TempFolder folder;
    const std::string input = folder.File("picture.bmp");
    const std::string mosaic = folder.File("mosaic.bmp");
    SaveBitmapAsBmp(RandomBitmap(120, 90, 3), input);
    SaveBitmapAsBmp(RandomBitmap(240, 180, 4), mosaic);
    Bitmap result;
    // The ceiling of 120 * 90 = 10800 pixels equals the picture's area, so it passes. One less
    // refuses it as TooLarge. The 240 x 180 mosaic has 43200 pixels, above both ceilings, and is
    // still read.
    const bool blended =
        CrossFadeTheBitmaps(mosaic, input, 12, TileShape::Landscape, 50, result, nullptr, 120 * 90);
    PictureLoadFailure failure;
    const bool pictureAbove =
        CrossFadeTheBitmaps(mosaic, input, 12, TileShape::Landscape, 50, result, &failure, 120 * 90 - 1);
    EXPECT_TRUE(blended);
    EXPECT_FALSE(pictureAbove);
    EXPECT_EQ(failure.kind, PictureLoadFailureKind::TooLarge);
    EXPECT_NE(failure.message.find(input), std::string::npos) << failure.message;
}

TEST_F(CrossFadeTest, FailsWhenAPictureIsMissingOrTheGridIsEmpty) {
    Bitmap result;
    EXPECT_FALSE(
        CrossFadeTheBitmaps(folder_.File("moved.bmp"), inputPath_, 117, TileShape::Square, 50, result));
    EXPECT_FALSE(
        CrossFadeTheBitmaps(mosaicPath_, folder_.File("gone.jpg"), 117, TileShape::Square, 50, result));
    EXPECT_FALSE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 10000000, TileShape::Square, 50, result));
    // The file keeps the BM signature but has no bitmap behind it.
    testing::WriteFile(mosaicPath_, "BM not a bitmap");
    EXPECT_FALSE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 117, TileShape::Square, 50, result));
}

}  // namespace
}  // namespace pixadra
