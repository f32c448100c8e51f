/*
 * Tests the cross-fade that blends a rendered mosaic with the picture it was made from.
 * CropOriginalToGrid cuts the picture to the top-left area covered by whole grid cells.
 * CrossFadeTheBitmaps checks the mosaic file and its grid, loads both pictures, box-resamples the
 * cropped picture to the mosaic's size and blends them by percent. Refusals fill a
 * CrossFadeFailure, which ShowCrossFadeFailure turns into one error dialog. The fixture writes a
 * random 1000 x 700 picture and a random 240 x 180 mosaic as BMP files before each test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/crossfade/CrossFade.h"
#include "engine/crossfade/WholeBmpMosaic.h"
#include "engine/matching/TileGrid.h"
#include "imaging/Blend.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureCeiling.h"
#include "imaging/Resampling.h"
#include "support/Dialogs.h"

namespace pixadra {
namespace {

Bitmap RandomBitmap(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Bitmap bitmap(width, height);
    for (std::size_t i = 0; i < bitmap.ByteCount(); ++i) bitmap.Data()[i] = static_cast<uint8_t>(random());
    return bitmap;
}

// Members are built in declaration order, so folder_ exists before the two paths are made from it.
// SetUp writes the files only after both bitmaps are built.
class CrossFadeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveBitmapAsBmp(original_, inputPath_);
        SaveBitmapAsBmp(mosaic_, mosaicPath_);
    }

    testing::TempFolder folder_;
    const std::string inputPath_ = folder_.File("picture.bmp");
    const std::string mosaicPath_ = folder_.File("mosaic.bmp");
    const Bitmap original_ = RandomBitmap(1000, 700, 1);
    const Bitmap mosaic_ = RandomBitmap(240, 180, 2);
};

// A tile count, the grid CalcTileGrid must give for it, and the size the cropped picture must
// have.
struct GridCropCase {
    int64_t tiles;
    int32_t columns, rows;
    int width, height;
};

// 1000 x 700 in 10 x 7 cells is used whole; in 12 x 9 cells only 83 * 12 by 77 * 9 pixels.
TEST_F(CrossFadeTest, CropOriginalToGridKeepsTheCellsArea) {
    const GridCropCase cases[] = {{70, 10, 7, 1000, 700}, {117, 12, 9, 996, 693}};
    for (const GridCropCase& c : cases) {
        // The grid is checked first, so a crop mismatch cannot come from a different column or row
        // count.
        const GridSize grid = CalcTileGrid(1000, 700, c.tiles, TileShape::Square);
        ASSERT_EQ(grid.Columns, c.columns);
        ASSERT_EQ(grid.Rows, c.rows);
        Bitmap target;
        ASSERT_TRUE(CropOriginalToGrid(target, inputPath_, c.tiles, TileShape::Square, nullptr,
                                       kDefaultPictureCeiling));
        // The crop always starts at pixel 0, 0: the strip right and below the last whole cell is
        // dropped.
        EXPECT_EQ(target, CropBitmap(original_, 0, 0, c.width, c.height));
    }
}

TEST_F(CrossFadeTest, CropOriginalToGridFailsWithoutTouchingTheTarget) {
    // A 2 x 2 target that is not empty shows that a failing call neither clears it nor writes into
    // it.
    Bitmap target(2, 2);
    const Bitmap before = target;
    EXPECT_FALSE(CropOriginalToGrid(target, folder_.File("gone.bmp"), 70, TileShape::Square, nullptr,
                                    kDefaultPictureCeiling));
    EXPECT_FALSE(CropOriginalToGrid(target, inputPath_, 10000000, TileShape::Square, nullptr,
                                    kDefaultPictureCeiling));  // no cell fits
    EXPECT_FALSE(CropOriginalToGrid(target, inputPath_, 70, static_cast<TileShape>(5), nullptr,
                                    kDefaultPictureCeiling));  // no such shape
    EXPECT_EQ(target, before);
}

TEST_F(CrossFadeTest, MixesTheResampledPictureIntoTheMosaic) {
    // The expected picture is the 117-tile crop, 996 x 693, box-resampled in place to the mosaic's
    // 240 x 180.
    Bitmap expectedPicture = CropBitmap(original_, 0, 0, 996, 693);
    BoxResample(expectedPicture, expectedPicture, 240, 180);
    for (int percent : {0, 37, 50, 100}) {
        // The result starts as 5 x 5, so a match proves it is replaced by a 240 x 180 bitmap.
        Bitmap result(5, 5);
        ASSERT_TRUE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 117, TileShape::Square, percent, result,
                                        nullptr, kDefaultPictureCeiling))
            << percent;
        Bitmap expected;
        // Percent becomes a weight from 0 to 1. The checks below show weight 0 gives the mosaic
        // unchanged and weight 1 gives the resampled picture.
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
    // The ceiling counts pixels. The 120 x 90 picture has 10800 and passes a ceiling of 10800 but
    // fails at 10799, while the 240 x 180 mosaic, at 43200 pixels, passes both.
    testing::TempFolder folder;
    const std::string input = folder.File("picture.bmp");
    const std::string mosaic = folder.File("mosaic.bmp");
    SaveBitmapAsBmp(RandomBitmap(120, 90, 3), input);
    SaveBitmapAsBmp(RandomBitmap(240, 180, 4), mosaic);
    Bitmap result;
    const bool blended =
        CrossFadeTheBitmaps(mosaic, input, 12, TileShape::Landscape, 50, result, nullptr, 120 * 90);
    CrossFadeFailure failure;
    const bool pictureAbove =
        CrossFadeTheBitmaps(mosaic, input, 12, TileShape::Landscape, 50, result, &failure, 120 * 90 - 1);
    EXPECT_TRUE(blended);
    EXPECT_FALSE(pictureAbove);
    EXPECT_EQ(failure.kind, CrossFadeFailure::Kind::PictureLoad);
    EXPECT_EQ(failure.picture.kind, PictureLoadFailureKind::TooLarge);
    // The TooLarge message names the picture's path.
    EXPECT_NE(failure.picture.message.find(input), std::string::npos) << failure.picture.message;
}

TEST_F(CrossFadeTest, FailsWhenAPictureIsMissingOrTheGridIsEmpty) {
    Bitmap result;
    EXPECT_FALSE(CrossFadeTheBitmaps(folder_.File("moved.bmp"), inputPath_, 117, TileShape::Square, 50,
                                     result, nullptr, kDefaultPictureCeiling));
    EXPECT_FALSE(CrossFadeTheBitmaps(mosaicPath_, folder_.File("gone.jpg"), 117, TileShape::Square, 50,
                                     result, nullptr, kDefaultPictureCeiling));
    EXPECT_FALSE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 10000000, TileShape::Square, 50, result,
                                     nullptr, kDefaultPictureCeiling));
    // The file starts with the letters "BM" yet holds no bitmap, so it is refused like a missing
    // file.
    testing::WriteFile(mosaicPath_, "BM not a bitmap");
    EXPECT_FALSE(CrossFadeTheBitmaps(mosaicPath_, inputPath_, 117, TileShape::Square, 50, result, nullptr,
                                     kDefaultPictureCeiling));
}

// The word of the error dialog that the failure shows, as "Section/Key(argument, ...)".
std::string ShownFor(const CrossFadeFailure& failure) {
    testing::TestSession session;
    testing::ScriptedDialogs dialogs{session.messages};
    ShowCrossFadeFailure(session.messages, failure);
    if (dialogs.requests.size() != 1 || dialogs.requests[0].kind != DialogKind::Error)
        return "no error dialog";
    const LanguageText& word = dialogs.requests[0].source;
    std::string shown = word.section + "/" + word.key + "(";
    // A comma goes before every argument but the first.
    for (std::size_t i = 0; i < word.arguments.size(); ++i) shown += (i > 0 ? ", " : "") + word.arguments[i];
    return shown + ")";
}

// A BMP of `bits` per pixel and `compression` whose pixel data is `data` (a palette of 256 grey
// entries below 16 bits): enough for the reader, whatever the data says.
std::string BmpFile(int width, int height, int bits, int compression, const std::string& data) {
    // A 14-byte file header plus a 40-byte info header make 54 bytes. At 8 bits or fewer, a
    // palette of 256 four-byte entries adds 1024 bytes.
    const int palette = bits <= 8 ? 1024 : 0;
    std::string bytes(54 + palette, '\0');
    // Writes value little-endian into size bytes starting at offset at.
    auto put = [&bytes](std::size_t at, uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // Standard BMP fields: total file size at 2, pixel data offset at 10, info header size at 14,
    // width and height at 18 and 22, one plane at 26, bits per pixel at 28 and compression at 30.
    // Every other header byte stays zero.
    put(2, static_cast<uint32_t>(bytes.size() + data.size()), 4);
    put(10, static_cast<uint32_t>(bytes.size()), 4);
    put(14, 40, 4);
    put(18, static_cast<uint32_t>(width), 4);
    put(22, static_cast<uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, static_cast<uint32_t>(bits), 2);
    put(30, static_cast<uint32_t>(compression), 4);
    // Palette entry i gets blue, green and red all equal to i, with its fourth byte zero: a ramp
    // of greys.
    for (int i = 0; i < palette / 4; ++i) bytes[54 + 4 * i] = bytes[55 + 4 * i] = bytes[56 + 4 * i] = char(i);
    return bytes + data;
}

// What the save would write over is known by its content, and anything the render does not
// write (another format under any name, a palette or run-length BMP that can claim far more
// pixels than it holds) is refused before either picture is read; so is the picture itself.
TEST_F(CrossFadeTest, RefusesAMosaicFileItCannotWriteBackOrThatIsThePicture) {
    // The 8 x 8 bitmap is used both as the JPEG content and as what SaveMosaicOver tries to write
    // over each refused file.
    const Bitmap small = RandomBitmap(8, 8, 3);
    const std::vector<uint8_t> jpeg = EncodeJpeg(small);
    const std::string jpegBytes(jpeg.begin(), jpeg.end());
    // The link gives the picture a second name, so the "the picture" refusal must look past the
    // path as written.
    ASSERT_EQ(::symlink(inputPath_.c_str(), folder_.File("link.bmp").c_str()), 0);
    struct Case {
        const char* what;
        std::string name;
        std::string bytes;  // empty: the file is already there
        CrossFadeFailure::Kind kind;
    };
    using Kind = CrossFadeFailure::Kind;
    const Case cases[] = {
        {"a JPEG", "p.jpg", jpegBytes, Kind::NotAMosaic},
        {"a JPEG named .bmp", "p.bmp", jpegBytes, Kind::NotAMosaic},
        // 26000 x 27000 claimed by run-length codes that end every line at once.
        {"run-length BMP", "rle.bmp", BmpFile(26000, 27000, 8, 1, std::string(686000, '\0')),
         Kind::NotAMosaic},
        {"palette BMP", "grey.bmp", BmpFile(4, 4, 8, 0, std::string(16, '\x40')), Kind::NotAMosaic},
        {"32-bit BMP", "deep.bmp", BmpFile(2, 2, 32, 0, std::string(16, '\x40')), Kind::NotAMosaic},
        {"no picture", "text.bmp", "BM not a bitmap", Kind::NotAMosaic},
        {"the picture", "picture.bmp", "", Kind::MosaicIsPicture},
        {"a link to the picture", "link.bmp", "", Kind::MosaicIsPicture},
    };
    for (const Case& c : cases) {
        const std::string path = folder_.File(c.name);
        // The two picture cases write nothing: they use the fixture's picture and the link made
        // above.
        if (!c.bytes.empty()) testing::WriteFile(path, c.bytes);
        // The content is taken before the call, so the check at the end covers both the refused
        // blend and the refused save.
        const std::string before = testing::ReadFileText(path);
        Bitmap result;
        CrossFadeFailure failure;
        EXPECT_FALSE(CrossFadeTheBitmaps(path, inputPath_, 117, TileShape::Square, 50, result, &failure,
                                         kDefaultPictureCeiling))
            << c.what;
        EXPECT_EQ(failure.kind, c.kind) << c.what;
        // A refused blend leaves the result empty.
        EXPECT_TRUE(result.Empty()) << c.what;
        if (c.kind == Kind::NotAMosaic) {
            // Only files refused as not a mosaic are tried with SaveMosaicOver, which throws
            // PixadraError for each of them.
            EXPECT_THROW(SaveMosaicOver(small, path), PixadraError) << c.what;
        }
        EXPECT_TRUE(testing::ReadFileText(path) == before) << c.what << ": the file changed";
    }
    CrossFadeFailure failure;
    // NotAMosaic shows one argument, the mosaic path. MosaicIsPicture shows two, both set to p.jpg
    // here.
    failure.kind = Kind::NotAMosaic;
    failure.mosaicPath = "p.jpg";
    EXPECT_EQ(ShownFor(failure), "Messages/NotAMosaic(p.jpg)");
    failure.kind = Kind::MosaicIsPicture;
    failure.inputPath = "p.jpg";
    EXPECT_EQ(ShownFor(failure), "Messages/MosaicIsPicture(p.jpg, p.jpg)");
}

// A mosaic is known by its content: under another name it is read and written back as the BMP
// it is.
TEST_F(CrossFadeTest, AMosaicUnderAnotherNameIsBlendedAndSavedAsTheBmpItIs) {
    const std::string renamed = folder_.File("mosaic.jpg");
    std::filesystem::copy_file(mosaicPath_, renamed);
    Bitmap result;
    // At 0 percent the result is the mosaic read from the renamed file, so it was read by content
    // despite the .jpg name.
    ASSERT_TRUE(CrossFadeTheBitmaps(renamed, inputPath_, 117, TileShape::Square, 0, result, nullptr,
                                    kDefaultPictureCeiling));
    EXPECT_EQ(result, mosaic_);
    // The save writes a 24-bit BMP under the .jpg name. Seed 9 rebuilds the same bitmap for the
    // comparison after reading it back.
    SaveMosaicOver(RandomBitmap(240, 180, 9), renamed);
    EXPECT_EQ(MosaicFileKindOf(renamed), MosaicFileKind::Bmp24);
    Bitmap saved;
    ASSERT_TRUE(LoadMosaic(renamed, saved));
    EXPECT_EQ(saved, RandomBitmap(240, 180, 9));
}

// A tile count or shape other than the render's gives a grid the mosaic's size does not divide
// into whole tiles of the shape; the refusal gives the figures.
TEST_F(CrossFadeTest, RefusesATileCountOrShapeTheMosaicWasNotRenderedWith) {
    struct Case {
        int64_t tiles;
        TileShape shape;
        bool matches;
    };
    // The mosaic is 240 x 180: 12 x 9 square tiles of 20 pixels for 117 tiles.
    const Case cases[] = {{117, TileShape::Square, true},
                          {70, TileShape::Square, false},
                          {117, TileShape::Landscape, false},
                          {117, TileShape::Portrait, false}};
    for (const Case& c : cases) {
        Bitmap result;
        CrossFadeFailure failure;
        const bool blended = CrossFadeTheBitmaps(mosaicPath_, inputPath_, c.tiles, c.shape, 50, result,
                                                 &failure, kDefaultPictureCeiling);
        EXPECT_EQ(blended, c.matches) << c.tiles << " " << c.shape;
        // A matching grid produces no failure to check.
        if (c.matches) continue;
        // The figures are the grid of the 1000 x 700 picture. The message lists the mosaic path,
        // its 240 x 180 size, the tile count, then that grid's columns and rows.
        const GridSize grid = CalcTileGrid(1000, 700, c.tiles, c.shape);
        EXPECT_EQ(failure.kind, CrossFadeFailure::Kind::GridMismatch);
        EXPECT_EQ(ShownFor(failure), "Messages/MosaicDoesNotMatchTiles(" + mosaicPath_ + ", 240, 180, " +
                                         std::to_string(c.tiles) + ", " + std::to_string(grid.Columns) +
                                         ", " + std::to_string(grid.Rows) + ")")
            << c.tiles << " " << c.shape;
    }
}

}  // namespace
}  // namespace pixadra
