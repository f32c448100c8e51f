// The pyramid's arithmetic, the halving that makes each level from the one above, and the .dzi
// description.
#include <gtest/gtest.h>

#include "DeepZoomFixtures.h"
#include "common/Matchers.h"
#include "imaging/Halving.h"
#include "imaging/deepzoom/DeepZoomDescription.h"
#include "imaging/deepzoom/DeepZoomLayout.h"
#include "support/Errors.h"

namespace pixadra {
namespace {

// One pyramid level's expected size in pixels and its grid of tiles.
struct LevelCase {
    int level, width, height, columns, rows;
};

// A picture with its tile settings, the expected top level, and a sample of its levels rather than
// all of them.
struct LayoutCase {
    int width, height, tileSize, overlap, topLevel;
    std::vector<LevelCase> levels;
};

TEST(DeepZoomLayout, LevelsHalveDownToOnePixel) {
    // The top level is the number of halvings down to one pixel: 300 needs 9 (2^9 = 512), and
    // 51200 needs 16 (2^15 = 32768 is too small). Columns are ceil(width / tileSize): ceil(51200 /
    // 254) = 202, and 256 / 254 already gives 2.
    const LayoutCase cases[] = {
        {1, 1, 254, 1, 0, {{0, 1, 1, 1, 1}}},
        {2, 1, 254, 1, 1, {{0, 1, 1, 1, 1}, {1, 2, 1, 1, 1}}},
        {3, 3, 254, 1, 2, {{0, 1, 1, 1, 1}, {1, 2, 2, 1, 1}, {2, 3, 3, 1, 1}}},
        {1, 300, 254, 1, 9, {{9, 1, 300, 1, 2}, {8, 1, 150, 1, 1}, {0, 1, 1, 1, 1}}},
        {254, 255, 254, 1, 8, {{8, 254, 255, 1, 2}, {7, 127, 128, 1, 1}}},
        {256, 256, 254, 1, 8, {{8, 256, 256, 2, 2}, {7, 128, 128, 1, 1}, {1, 2, 2, 1, 1}}},
        {51200,
         31800,
         254,
         1,
         16,
         {{16, 51200, 31800, 202, 126}, {15, 25600, 15900, 101, 63}, {8, 200, 125, 1, 1}, {0, 1, 1, 1, 1}}},
        // A side that is no power of two rounds up at every level: ceil(1001 / 8) = 126.
        {1001, 7, 10, 0, 10, {{10, 1001, 7, 101, 1}, {7, 126, 1, 13, 1}, {1, 2, 1, 1, 1}}},
    };
    // Each failure message names the picture size, and the level where one is involved.
    for (const LayoutCase& c : cases) {
        const DeepZoomLayout layout(c.width, c.height, c.tileSize, c.overlap);
        EXPECT_EQ(layout.TopLevel(), c.topLevel) << c.width << " x " << c.height;
        for (const LevelCase& l : c.levels) {
            EXPECT_EQ(layout.LevelWidth(l.level), l.width)
                << c.width << " x " << c.height << " level " << l.level;
            EXPECT_EQ(layout.LevelHeight(l.level), l.height)
                << c.width << " x " << c.height << " level " << l.level;
            EXPECT_EQ(layout.Columns(l.level), l.columns)
                << c.width << " x " << c.height << " level " << l.level;
            EXPECT_EQ(layout.Rows(l.level), l.rows) << c.width << " x " << c.height << " level " << l.level;
        }
    }
}

// Tiles overlap their neighbours by `overlap` pixels on each side that has one; edge tiles
// end at the picture.
TEST(DeepZoomLayout, TilesOverlapOnlyTowardsTheirNeighbours) {
    // In big, the tile in column 1 starts at 254 - 1 = 253 and is 254 + 2 = 256 wide. The last
    // column, 201, starts at 201 * 254 - 1 = 51053 and is clipped to 51200 - 51053 = 147. Level 15
    // is 25600 wide, so column 100 is clipped to 201.
    const DeepZoomLayout big(51200, 31800, 254, 1);
    // In wide, the overlap is 3: the first tile is 256 + 3 = 259 wide, and its single row spans
    // the full 100 height. Column 2 starts at 512 - 3 = 509 and keeps 600 - 509 = 91. At level 9
    // the picture is 300 wide, so column 1 keeps 300 - 253 = 47.
    const DeepZoomLayout wide(600, 100, 256, 3);
    struct Case {
        const DeepZoomLayout& layout;
        int level, column, row;
        PixelRect rect;
    };
    const Case cases[] = {
        {big, 16, 0, 0, {0, 0, 255, 255}},
        {big, 16, 1, 0, {253, 0, 256, 255}},
        {big, 16, 201, 125, {51053, 31749, 147, 51}},
        {big, 15, 100, 62, {25399, 15747, 201, 153}},
        {big, 0, 0, 0, {0, 0, 1, 1}},
        {wide, 10, 0, 0, {0, 0, 259, 100}},
        {wide, 10, 1, 0, {253, 0, 262, 100}},
        {wide, 10, 2, 0, {509, 0, 91, 100}},
        {wide, 9, 1, 0, {253, 0, 47, 50}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.layout.TileRect(c.level, c.column, c.row), c.rect)
            << c.layout.Width() << " level " << c.level << " tile " << c.column << "_" << c.row;
    }
    // The 3 x 3 picture has levels 2, 1 and 0, one tile each.
    EXPECT_EQ(DeepZoomLayout(3, 3, 254, 1).TileCount(), 3);
    EXPECT_EQ(DeepZoomLayout(600, 100, 256, 3).TileCount(), 3 + 2 + 9);  // levels 10, 9, then 8 to 0
}

// Refused here: a side of zero or a negative side, a tile size of 0, an overlap of 5 with tiles of
// 4, and a negative overlap.
TEST(DeepZoomLayout, RefusesSizesWithoutPixelsAndBadTiles) {
    const int cases[][4] = {{0, 1, 254, 1}, {1, 0, 254, 1}, {-5, 10, 254, 1},
                            {10, 10, 0, 0}, {10, 10, 4, 5}, {10, 10, 4, -1}};
    for (const auto& c : cases) {
        EXPECT_THROW(DeepZoomLayout(c[0], c[1], c[2], c[3]), SizeError) << c[0] << " " << c[1] << " " << c[2];
    }
}

// Mean of the 2 x 2 block, halves rounded up; odd edges take the 2 or 1 pixels there are.
TEST(HalveRows, AveragesBlocksAndOddEdges) {
    // Pixels of one channel value each (blue = green = red) to keep the table short.
    struct Case {
        std::vector<int> upper, lower;  // lower empty: a last row without partner
        std::vector<int> halved;
    };
    // Each row lists one value per pixel; upper has 4, 3, 3, 1 and 1 pixels, which halve to 2, 2,
    // 2, 1 and 1.
    const Case cases[] = {
        {{0, 1, 2, 2}, {1, 1, 255, 254}, {1, 128}},  // 3 / 4 = 0.75 -> 1; 513 / 4 = 128.25 -> 128
        {{0, 0, 0}, {1, 1, 3}, {1, 2}},              // 2 / 4 = 0.5 rounds up; odd column: (0 + 3 + 1) / 2
        {{10, 13, 7}, {}, {12, 7}},                  // 23 / 2 = 11.5 -> 12; the lone corner stays
        {{255}, {254}, {255}},
        {{9}, {}, {9}},
    };
    for (const Case& c : cases) {
        auto pixels = [](const std::vector<int>& values) {
            std::vector<uint8_t> bytes;
            // Each value becomes three equal bytes, one per channel.
            for (int v : values) bytes.insert(bytes.end(), 3, static_cast<uint8_t>(v));
            return bytes;
        };
        const std::vector<uint8_t> upper = pixels(c.upper), lower = pixels(c.lower);
        const int width = static_cast<int>(c.upper.size());
        std::vector<uint8_t> halved(3 * static_cast<std::size_t>(HalvedSize(width)));
        // A null lower row tells HalveRows that the upper row has no partner, so each output pixel
        // averages only 2 or 1 pixels.
        HalveRows(upper.data(), c.lower.empty() ? nullptr : lower.data(), width, halved.data());
        EXPECT_EQ(halved, pixels(c.halved)) << "width " << width;
    }
    // The channels stay apart.
    const uint8_t upper[] = {1, 2, 3, 5, 6, 7}, lower[] = {100, 0, 50, 0, 200, 10};
    uint8_t halved[3] = {};
    // Each channel holds different values in the two pixels, so mixing up channels would change
    // the result; channel 0 sums 1 + 5 + 100 + 0 = 106.
    HalveRows(upper, lower, 2, halved);
    EXPECT_EQ(halved[0], 27);  // 106 / 4 = 26.5
    EXPECT_EQ(halved[1], 52);  // 208 / 4
    EXPECT_EQ(halved[2], 18);  // 70 / 4 = 17.5
}

TEST(DeepZoomDescription, WritesTheLayoutAndReadsItBack) {
    const DeepZoomLayout layout(51200, 31800, 254, 1);
    // The description puts Format, Overlap and TileSize on Image and the picture size on a Size
    // child, in exactly this text.
    EXPECT_EQ(DeepZoomDescription(layout),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"jpg\" Overlap=\"1\" "
              "TileSize=\"254\">\n"
              "  <Size Width=\"51200\" Height=\"31800\"/>\n"
              "</Image>\n");
    // Parsing what was written gives back the same four numbers.
    const DeepZoomLayout read = ParseDeepZoomDescription(DeepZoomDescription(layout), "m.dzi");
    EXPECT_EQ(read.Width(), 51200);
    EXPECT_EQ(read.Height(), 31800);
    EXPECT_EQ(read.TileSize(), 254);
    EXPECT_EQ(read.Overlap(), 1);
    // Another writer's spelling: single quotes, other order, line breaks, "jpeg".
    const DeepZoomLayout other = ParseDeepZoomDescription(
        "<?xml version='1.0'?><Image TileSize='510'\n Overlap='2' Format='jpeg' xmlns='x'><Size Height='9' "
        "Width='8'></Size></Image>",
        "other.dzi");
    EXPECT_EQ(other.Width(), 8);
    EXPECT_EQ(other.Height(), 9);
    EXPECT_EQ(other.TileSize(), 510);
    EXPECT_EQ(other.Overlap(), 2);
}

TEST(DeepZoomDescription, RefusesWhatIsNoPyramidOfJpegTiles) {
    // Each case pairs a description with a piece its error message must contain.
    const std::pair<std::string, std::string> cases[] = {
        {"", "lacks the Image"},
        {"<Image Format=\"jpg\" Overlap=\"1\" TileSize=\"254\"/>", "lacks the Image and Size"},
        {"<Image Format=\"png\" Overlap=\"1\" TileSize=\"254\"><Size Width=\"1\" Height=\"1\"/></Image>",
         "Format is \"png\""},
        {"<Image Overlap=\"1\" TileSize=\"254\"><Size Width=\"1\" Height=\"1\"/></Image>",
         "Format is missing"},
        {"<Image Format=\"jpg\" Overlap=\"1\" TileSize=\"0\"><Size Width=\"1\" Height=\"1\"/></Image>",
         "TileSize is \"0\""},
        {"<Image Format=\"jpg\" Overlap=\"1\" TileSize=\"254\"><Size Width=\"99999999999\" "
         "Height=\"1\"/></Image>",
         "Width is \"99999999999\""},
        {"<Image Format=\"jpg\" Overlap=\"-1\" TileSize=\"254\"><Size Width=\"1\" Height=\"1\"/></Image>",
         "Overlap is \"-1\""},
        {"<Image Format=\"jpg\" Overlap=\"300\" TileSize=\"254\"><Size Width=\"1\" Height=\"1\"/></Image>",
         "cannot overlap"},
        {"<Image Format=\"jpg\" Overlap=\"1\" TileSize=\"254\"><Size Width=\"1x\" Height=\"1\"/></Image>",
         "Width is \"1x\""},
        {"<Image Format=\"jpg\" Overlap=\"1\" TileSize=\"254\"><Size Height=\"1\"/></Image>",
         "Width is missing"},
    };
    for (const auto& [text, reason] : cases) {
        const std::string& description = text;  // a name the lambda can capture
        // The message must name the file in quotes and give the reason, and the error must be a
        // DecodeError.
        EXPECT_THAT([&] { ParseDeepZoomDescription(description, "bad.dzi"); },
                    testing::ThrowsMessage<DecodeError>(
                        testing::AllOf(testing::HasSubstr("\"bad.dzi\""), testing::HasSubstr(reason))))
            << text;
    }
}

}  // namespace
}  // namespace pixadra
