#pragma once
// How many cells the tiles may leave without tile, for the warning before a render.
#include <cstdint>

namespace pixadra {

// The most cells of a columns x rows grid that matching can leave without tile with `tiles`
// tiles, each used at most `useLimit` times and never twice within `minDistance` columns and
// rows. A cell stays empty only when every tile is at the limit or shown in its window, which
// holds at most W = min(2D + 1, columns) x min(2D + 1, rows) - 1 other cells: so at least
// tiles - W tiles are at the limit, and the useLimit x (tiles - W) cells that filled them and
// the W cells that show the others all got a tile. When those are all the cells or more, the
// empty cell cannot be, and no cell stays empty. Exact (cells - useLimit x tiles) without a
// distance.
int64_t MostCellsWithoutTile(int columns, int rows, int64_t tiles, int32_t useLimit, int32_t minDistance);

}  // namespace pixadra
