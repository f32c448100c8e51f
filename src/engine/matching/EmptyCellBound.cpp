#include "engine/matching/EmptyCellBound.h"

#include <algorithm>

namespace pixadra {

int64_t MostCellsWithoutTile(int columns, int rows, int64_t tiles, int32_t useLimit, int32_t minDistance) {
    const int64_t cells = int64_t{columns} * rows;
    const int64_t side = 2 * int64_t{std::max(0, minDistance)} + 1;
    const int64_t window = std::min<int64_t>(side, columns) * std::min<int64_t>(side, rows) - 1;
    const int64_t filledFirst =
        int64_t{std::max(0, useLimit)} * std::max<int64_t>(0, tiles - std::max<int64_t>(0, window));
    return std::max<int64_t>(0, cells - filledFirst);
}

}  // namespace pixadra
