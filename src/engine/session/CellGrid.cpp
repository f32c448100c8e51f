#include "engine/session/CellGrid.h"

namespace pixadra {

int GridColumns(const CellGrid& grid) {
    return static_cast<int>(grid.size());
}
int GridRows(const CellGrid& grid) {
    // An empty grid has 0 rows. Otherwise every column has the first column's count.
    return grid.empty() ? 0 : static_cast<int>(grid.front().size());
}

}  // namespace pixadra
