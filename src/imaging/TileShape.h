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

// Tile size in the mosaic for a target area (tile width x height of the options) and a shape;
// the same size CropToShape aims at.
TilePixels MosaicTileSize(int64_t targetArea, TileShape shape);

// The shape of a code; throws PixadraError ("Tile shape 7 is not 0 (square), 1 (portrait) or
// 2 (landscape)") for any other number.
TileShape TileShapeFromCode(int64_t code);
// The same error for a value that is none of the three (a cast from a bad number).
[[noreturn]] void ThrowUnknownShape(TileShape shape);

}  // namespace pixadra
