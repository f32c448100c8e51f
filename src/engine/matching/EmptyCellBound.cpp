#include "engine/matching/EmptyCellBound.h"

#include <algorithm>

namespace pixadra {

int64_t MostCellsWithoutTile(int columns, int rows, int64_t tiles, int32_t useLimit, int32_t minDistance) {
    const int64_t cells = int64_t{columns} * rows;
    const int64_t side = 2 * int64_t{std::max(0, minDistance)} + 1;
    const int64_t window = std::min<int64_t>(side, columns) * std::min<int64_t>(side, rows) - 1;
    const int64_t limit = std::max(0, useLimit);
    // Tiles shown in the window count once each; without any use allowed none can be shown.
    const int64_t shown = limit == 0 ? 0 : std::clamp<int64_t>(window, 0, std::max<int64_t>(0, tiles));
    const int64_t filled = limit * std::max<int64_t>(0, tiles - shown) + shown;
    // The empty cell is none of the filled ones: when they need every cell, no cell stays empty.
    if (filled >= cells) return 0;
    return cells - filled;
}

}  // namespace pixadra
