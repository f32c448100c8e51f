/*
 * Keeps the tile index each grid cell shows, with -1 for none, stored column by column. Collect
 * reports the tiles shown in the square window within the distance around a cell. It only sees
 * tiles that Show has recorded.
 */
#include "engine/matching/NearbyTiles.h"

#include <algorithm>

namespace pixadra {

NearbyTiles::NearbyTiles(int columns, int rows, int32_t distance)
    : columns_(columns),
      rows_(rows),
      distance_(distance),
      shown_(static_cast<std::size_t>(int64_t{columns} * rows), -1) {}

void NearbyTiles::Collect(int32_t number, std::vector<int32_t>& out) const {
    out.clear();
    if (distance_ <= 0) return;
    // Cells are numbered column by column: with 5 rows, cell 12 lies in column 2, row 2.
    const int column = number / rows_, row = number % rows_;
    const int firstColumn = std::max(0, column - distance_),
              lastColumn = std::min(columns_ - 1, column + distance_);
    const int firstRow = std::max(0, row - distance_), lastRow = std::min(rows_ - 1, row + distance_);
    for (int c = firstColumn; c <= lastColumn; ++c) {
        const int32_t* shown = shown_.data() + static_cast<std::size_t>(c) * rows_;
        for (int r = firstRow; r <= lastRow; ++r)
            if (shown[r] >= 0 && (c != column || r != row)) out.push_back(shown[r]);
    }
    // Sorted and without repeats, so callers can binary_search the result.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

}  // namespace pixadra
