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

// The shape of a code; throws PixadraError ("Tile shape 7 is not 0 (square), 1 (portrait) or
// 2 (landscape)") for any other number.
TileShape TileShapeFromCode(int64_t code);
// The same error for a value that is none of the three (a cast from a bad number).
[[noreturn]] void ThrowUnknownShape(TileShape shape);

}  // namespace pixadra
