#pragma once
// Whether the loaded tiles suffice for a mosaic: how many of its cells get no tile because every
// tile has been used as often as it may.
#include <cstdint>

namespace pixadra {

// The cells of the grid that stay without a tile (white) when `tiles` tiles may each be used
// `useLimit` times: cells minus tiles times use limit, or 0 when the tiles suffice.
int64_t CellsWithoutTile(int64_t cells, int64_t tiles, int32_t useLimit);

}  // namespace pixadra
