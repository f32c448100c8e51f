// How many columns and rows of cells a picture is cut into.
#include "engine/matching/TileGrid.h"

#include <algorithm>
#include <limits>

namespace pixadra {

GridSize CalcTileGrid(int64_t width, int64_t height, int64_t tileCount, TileShape shape) {
    constexpr int64_t kMaxSide = std::numeric_limits<int32_t>::max();
    // Without a tile or a pixel there is no cell to size (and nothing to divide by).
    if (width <= 0 || height <= 0 || tileCount <= 0 || width > kMaxSide || height > kMaxSide) return {};
    // A value that is no shape (a cast from a bad number) has no cell either.
    if (std::find(kTileShapes.begin(), kTileShapes.end(), shape) == kTileShapes.end()) return {};
    // Below 2^62, so 3 and 4 times it stay exact in long double.
    const uint64_t area = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const TileExtent cell =
        TileForArea(static_cast<long double>(area), static_cast<long double>(tileCount), shape);
    const int64_t tw = cell.width, th = cell.height;
    if (tw == 0 || th == 0) return {};
    return {static_cast<int32_t>(width / tw), static_cast<int32_t>(height / th)};
}

}  // namespace pixadra
