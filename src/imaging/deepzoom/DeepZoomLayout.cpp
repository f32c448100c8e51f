/*
 * Derives the pyramid's geometry from four checked numbers. The constructor finds the top level,
 * LevelWidth and LevelHeight halve the full size once per level down, rounding up, and Columns,
 * Rows, TileRect and TileCount build on those. For 1000 x 600 the top level is 10 (1024 ≥ 1000),
 * level 9 is 500 x 300 and level 0 is 1 x 1.
 */
#include "imaging/deepzoom/DeepZoomLayout.h"

#include <algorithm>
#include <string>

#include "support/Errors.h"

namespace pixadra {
namespace {

// ceil(size / 2^shift) without overflow for any int size.
int Shrunk(int size, int shift) {
    // The shift is at most 31, since 2^31 covers any int, and the sum is taken in 64 bits.
    const int64_t divisor = int64_t{1} << shift;
    return static_cast<int>((size + divisor - 1) / divisor);
}

// The tile row or column `index` of `size` pixels along one side: tileSize each, with overlap
// towards every neighbour.
void Span(int index, int size, int tileSize, int overlap, int& start, int& length) {
    // With tileSize 254, overlap 1 and 600 pixels, column 0 starts at 0 and is 255 long, column 1
    // starts at 253 and is 256 long, and column 2 starts at 507 and is cut to 93.
    const int64_t first = int64_t{index} * tileSize;
    const int64_t from = index > 0 ? first - overlap : first;
    const int64_t to = std::min<int64_t>(size, first + tileSize + overlap);
    start = static_cast<int>(from);
    length = static_cast<int>(to - from);
}

}  // namespace

DeepZoomLayout::DeepZoomLayout(int width, int height, int tileSize, int overlap)
    : width_(width), height_(height), tileSize_(tileSize), overlap_(overlap) {
    if (width < 1 || height < 1) {
        throw SizeError("A zoomable picture needs pixels, not " + std::to_string(width) + " x " +
                        std::to_string(height));
    }
    if (tileSize < 1 || overlap < 0 || overlap > tileSize) {
        throw SizeError("Tiles of " + std::to_string(tileSize) + " pixels cannot overlap by " +
                        std::to_string(overlap));
    }
    // The smallest level whose 2^level reaches the longest side; a 1 x 1 picture has level 0
    // alone.
    const int longest = std::max(width, height);
    while ((int64_t{1} << topLevel_) < longest) ++topLevel_;
}

int DeepZoomLayout::LevelWidth(int level) const {
    return Shrunk(width_, topLevel_ - level);
}

int DeepZoomLayout::LevelHeight(int level) const {
    return Shrunk(height_, topLevel_ - level);
}

int DeepZoomLayout::Columns(int level) const {
    return static_cast<int>((int64_t{LevelWidth(level)} + tileSize_ - 1) / tileSize_);
}

int DeepZoomLayout::Rows(int level) const {
    return static_cast<int>((int64_t{LevelHeight(level)} + tileSize_ - 1) / tileSize_);
}

PixelRect DeepZoomLayout::TileRect(int level, int column, int row) const {
    PixelRect rect;
    Span(column, LevelWidth(level), tileSize_, overlap_, rect.x, rect.width);
    Span(row, LevelHeight(level), tileSize_, overlap_, rect.y, rect.height);
    return rect;
}

int64_t DeepZoomLayout::TileCount() const {
    int64_t count = 0;
    for (int level = 0; level <= topLevel_; ++level) count += int64_t{Columns(level)} * Rows(level);
    return count;
}

}  // namespace pixadra
