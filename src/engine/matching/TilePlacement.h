#pragma once
// A chosen tile put into its cell.
#include <cstdint>

#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"

namespace pixadra {

// Makes the cell show the tile at `index` of the list: found, with the tile's source and place.
void PlaceTileInCell(TTile& cell, int32_t index, const TDataBaseTile& tile);

}  // namespace pixadra
