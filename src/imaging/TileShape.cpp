#include "imaging/TileShape.h"

#include <string>

#include "support/Errors.h"

namespace pixadra {
namespace {

[[noreturn]] void ThrowUnknownCode(int64_t code) {
    throw PixadraError("Tile shape " + std::to_string(code) +
                       " is not 0 (square), 1 (portrait) or 2 (landscape)");
}

}  // namespace

TileShape TileShapeFromCode(int64_t code) {
    for (TileShape shape : kTileShapes)
        if (ShapeCode(shape) == code) return shape;
    ThrowUnknownCode(code);
}

void ThrowUnknownShape(TileShape shape) {
    ThrowUnknownCode(ShapeCode(shape));
}

}  // namespace pixadra
