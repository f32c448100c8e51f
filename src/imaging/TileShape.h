#pragma once
// The three tile shapes. Their codes (0 square, 1 portrait, 2 landscape) are what index
// records, settings and the language file's option pages use; inside the program a shape is
// always a TileShape, made from a code in one place.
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
// Position of the shape's signature in an index record (the codes' order).
constexpr std::size_t ShapeIndex(TileShape shape) {
    return static_cast<std::size_t>(shape);
}

// The shape of a code; throws PixadraError ("Tile shape 7 is not 0 (square), 1 (portrait) or
// 2 (landscape)") for any other number.
TileShape TileShapeFromCode(int64_t code);
// The same error for a value that is none of the three (a cast from a bad number).
[[noreturn]] void ThrowUnknownShape(TileShape shape);

}  // namespace pixadra
