#pragma once
// The three tile shapes. Their codes (0 square, 1 portrait, 2 landscape) are the numbers that
// come from outside; inside the program a shape is always a TileShape, and a code becomes one
// in one place (TileShapeFromCode), which refuses anything else with one message.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pixadra {

enum class TileShape : int { Square = 0, Portrait = 1, Landscape = 2 };

inline constexpr std::array<TileShape, 3> kTileShapes{TileShape::Square, TileShape::Portrait,
                                                      TileShape::Landscape};

constexpr int ShapeCode(TileShape shape) {
    return static_cast<int>(shape);
}
// Position of the shape's signature in a loaded tile's Signatures (the codes' order; index
// records store them in another order, square, landscape, portrait).
constexpr std::size_t ShapeIndex(TileShape shape) {
    return static_cast<std::size_t>(shape);
}

// How a shape's tile sizes go: the width is a whole number of width units and the height the
// same number of height units (square 1:1, portrait 3:4, landscape 4:3); the smallest tile is
// minWidth x minHeight, and the options page steps the width by minWidth.
struct ShapeProportion {
    int widthUnit;
    int heightUnit;
    int minWidth;
    int minHeight;
};
ShapeProportion Proportion(TileShape shape);

// `width` (not negative) cut down to whole width units of the shape.
int64_t WholeUnitWidth(int64_t width, TileShape shape);
// The height in proportion to a width of whole units (in long double, then truncated).
int64_t HeightForWidth(int64_t width, TileShape shape);

struct TileSize {
    int32_t width = 0;
    int32_t height = 0;
};
// The tile for a requested width, as the options page keeps it: the width cut down to whole
// units but not below the shape's minimum, the height from it; both at most maxSide.
TileSize TileSizeForWidth(int64_t width, TileShape shape, int64_t maxSide);

// A tile's size in the mosaic.
struct TilePixels {
    int32_t width = 0;
    int32_t height = 0;
};

// The largest tile of the shape's whole units whose area is at most `numerator` / `denominator`
// pixels: its width is the square root of that area times the shape's width unit over its height
// unit, truncated and cut down to whole units, its height follows (HeightForWidth). The quotient
// is taken once, in long double, so a picture's area over the tile count is not rounded twice.
// Nothing (0 x 0) for an area that is not positive.
struct TileExtent {
    int64_t width = 0;
    int64_t height = 0;
};
TileExtent TileForArea(long double numerator, long double denominator, TileShape shape);

// Whether width x height is a tile of the shape's whole units (as TileForArea gives them).
bool IsWholeTile(int64_t width, int64_t height, TileShape shape);

// Tile size in the mosaic for a target area (tile width x height of the options) and a shape:
// TileForArea of that area. Tiles are cut and scaled to it (CropToShape), cells are composed at it.
TilePixels MosaicTileSize(int64_t targetArea, TileShape shape);

// The shape of a code; throws PixadraError ("Tile shape 7 is not 0 (square), 1 (portrait) or
// 2 (landscape)") for any other number.
TileShape TileShapeFromCode(int64_t code);
// The same error for a value that is none of the three (a cast from a bad number).
[[noreturn]] void ThrowUnknownShape(TileShape shape);

}  // namespace pixadra
