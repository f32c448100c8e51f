/*
 * Checks that print lengths written in centimetres, millimetres or inches parse to inches, and
 * that texts without a unit, with a zero, negative or malformed number, or with another unit give
 * no value. It then checks that the tile chosen for a print width is the widest one in the shape's
 * units whose columns stay within the print's pixels, and that a mosaic's pixel size at a given
 * dpi converts back to centimetres.
 */
#include <gtest/gtest.h>

#include "engine/render/PrintSize.h"

namespace pixadra {
namespace {

TEST(PrintSizeTest, LengthsInCentimetresMillimetresAndInches) {
    struct Case {
        const char* text;
        // Zero marks a text that must be refused; no accepted case can be confused with it, since
        // "0cm" is itself refused.
        long double inches;  // 0: refused
    };
    // "420 mm" is 42 cm, so 42 / 2.54 ≈ 16.535 inches; "16,5IN" shows that a comma works as the
    // decimal mark and the unit ignores case; "25.4cm" is exactly 10 inches.
    const Case cases[] = {{"42cm", 42 / 2.54L},
                          {"420 mm", 42 / 2.54L},
                          {"16.5in", 16.5L},
                          {"16,5IN", 16.5L},
                          {"25.4cm", 10},
                          {"42", 0},
                          {"cm", 0},
                          {"0cm", 0},
                          {"4.2.1cm", 0},
                          {"42 m", 0},
                          {"-3in", 0},
                          {"", 0}};
    for (const Case& c : cases) {
        const std::optional<long double> inches = ParsePrintLength(c.text);
        if (c.inches == 0) {
            EXPECT_FALSE(inches) << c.text;
        } else {
            ASSERT_TRUE(inches) << c.text;
            EXPECT_NEAR(static_cast<double>(*inches), static_cast<double>(c.inches), 1e-9) << c.text;
        }
    }
}

// The widest tile of the shape's units with which the columns stay within the width.
TEST(PrintSizeTest, TileWidthForAPrintWidthNeverPassesIt) {
    struct Case {
        int64_t columns;
        long double inches;
        int dpi;
        TileShape shape;
        int width, height;  // 0: none fits
    };
    // Portrait traced the same way: 30 pixels a column allow 10 units of 3 x 4, so 30 x 40. Square
    // keeps all 30.
    const Case cases[] = {
        {100, 10, 300, TileShape::Landscape, 28, 21},  // 3000 px: 30 a column, cut to 28
        {100, 10, 300, TileShape::Portrait, 30, 40},       {100, 10, 300, TileShape::Square, 30, 30},
        {7, 42 / 2.54L, 150, TileShape::Square, 354, 354},  // 2480 px / 7 = 354.3
        {1000, 1, 300, TileShape::Landscape, 0, 0},         // 0.3 px a column
        {1000, 1, 300, TileShape::Square, 0, 0},
    };
    for (const Case& c : cases) {
        const std::optional<TileSize> tile = TileSizeForPrintWidth(c.columns, c.inches, c.dpi, c.shape);
        if (c.width == 0) {
            EXPECT_FALSE(tile) << c.columns << " columns";
            continue;
        }
        ASSERT_TRUE(tile) << c.columns << " columns";
        EXPECT_EQ(tile->width, c.width);
        EXPECT_EQ(tile->height, c.height);
        // No column total may pass the print's pixels, 100 x 28 = 2800 <= 3000 here; the small
        // addition keeps a product such as 10 x 300 from truncating to 2999 through rounding.
        EXPECT_LE(c.columns * tile->width, static_cast<int64_t>(c.inches * c.dpi + 1e-9L));
    }
    // 2480 / 300 x 2.54 = 20.997 cm and 3508 / 300 x 2.54 = 29.701 cm.
    const PrintSize size = MosaicPrintSize(2480, 3508, 300);  // A4 at 300 dpi
    EXPECT_NEAR(static_cast<double>(size.widthCm), 20.997, 0.001);
    EXPECT_NEAR(static_cast<double>(size.heightCm), 29.701, 0.001);
}

}  // namespace
}  // namespace pixadra
