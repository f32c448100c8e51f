/*
 * Works out tile sizes from a shape's proportion: a width unit that widths are cut down to, a
 * height unit that sets the height from the width with truncation, and a minimum width.
 * TileForArea picks a whole-unit tile whose area comes close to a given value, and IsWholeTile
 * checks that a size matches its shape exactly. Shapes or codes outside the three known ones throw
 * PixadraError.
 */
#include "imaging/TileShape.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "support/Errors.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

[[noreturn]] void ThrowUnknownCode(int64_t code) {
    throw PixadraError("Tile shape " + std::to_string(code) +
                       " is not 0 (square), 1 (portrait) or 2 (landscape)");
}

}  // namespace

// Each known shape's code is compared in turn; a code that matches none of them throws.
TileShape TileShapeFromCode(int64_t code) {
    for (TileShape shape : kTileShapes)
        if (ShapeCode(shape) == code) return shape;
    ThrowUnknownCode(code);
}

ShapeProportion Proportion(TileShape shape) {
    switch (shape) {
        case TileShape::Square:
            return {1, 1, 2, 2};
        case TileShape::Portrait:
            return {3, 4, 3, 4};
        case TileShape::Landscape:
            return {4, 3, 4, 3};
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    ThrowUnknownShape(shape);
}

int64_t WholeUnitWidth(int64_t width, TileShape shape) {
    const int unit = Proportion(shape).widthUnit;
    // Rounds down to whole units: width 100 with a unit of 3 gives 99.
    return width / unit * unit;
}

int64_t HeightForWidth(int64_t width, TileShape shape) {
    const ShapeProportion p = Proportion(shape);
    // The division is done in long double and the result truncated: width 99 with units 3 and 4
    // gives 132.
    return Trunc(static_cast<long double>(width) / p.widthUnit * p.heightUnit);
}

TileSize TileSizeForWidth(int64_t width, TileShape shape, int64_t maxSide) {
    // A width below the shape's minimum is raised before the height is taken. Each side is then
    // clamped to maxSide on its own, so a clamped tile need not keep the proportion.
    const int64_t w = std::max<int64_t>(WholeUnitWidth(width, shape), Proportion(shape).minWidth);
    const int64_t h = HeightForWidth(w, shape);
    return TileSize{static_cast<int32_t>(std::min(w, maxSide)), static_cast<int32_t>(std::min(h, maxSide))};
}

void ThrowUnknownShape(TileShape shape) {
    ThrowUnknownCode(ShapeCode(shape));
}

TileExtent TileForArea(long double numerator, long double denominator, TileShape shape) {
    if (!(numerator > 0) || !(denominator > 0)) return {};
    const ShapeProportion p = Proportion(shape);
    // The side satisfies w × h ≈ area, where h = w × heightUnit / widthUnit. For an area of 12000
    // with units 3 and 4, √9000 ≈ 94.9 gives 94, then width 93 and height 124.
    const int64_t side = Trunc(std::sqrt(numerator * p.widthUnit / (denominator * p.heightUnit)));
    const int64_t width = WholeUnitWidth(side, shape);
    return {width, HeightForWidth(width, shape)};
}

bool IsWholeTile(int64_t width, int64_t height, TileShape shape) {
    // True only when the width is a whole number of units and the height is exactly the one
    // HeightForWidth gives.
    return width % Proportion(shape).widthUnit == 0 && height == HeightForWidth(width, shape);
}

TilePixels MosaicTileSize(int64_t targetArea, TileShape shape) {
    // A denominator of 1 makes the area the target itself; non-positive targets give an empty
    // extent.
    const TileExtent tile = TileForArea(static_cast<long double>(targetArea), 1, shape);
    return {static_cast<int32_t>(tile.width), static_cast<int32_t>(tile.height)};
}

}  // namespace pixadra
