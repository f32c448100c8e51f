#include "engine/render/TileSupply.h"

#include <algorithm>
#include <limits>

namespace pixadra {

int64_t CellsWithoutTile(int64_t cells, int64_t tiles, int32_t useLimit) {
    int64_t placeable = 0;
    // Negative counts become zero and an overflowing product saturates. For example, 3000 cells
    // with 200 tiles at limit 5 leave 2000 cells without a tile.
    if (__builtin_mul_overflow(std::max<int64_t>(tiles, 0), std::max<int64_t>(useLimit, 0), &placeable))
        placeable = std::numeric_limits<int64_t>::max();
    return std::max<int64_t>(cells - placeable, 0);
}

}  // namespace pixadra
