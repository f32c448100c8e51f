/*
 * Marks a grid cell as found and copies in the chosen tile's list index, source, database name,
 * data offset and size.
 */
#include "engine/matching/TilePlacement.h"

namespace pixadra {

void PlaceTileInCell(TTile& cell, int32_t index, const TDataBaseTile& tile) {
    cell.Found = true;
    cell.TileIndex = index;
    cell.Source = tile.Source;
    cell.DataBaseName = tile.DataBaseName;
    cell.DataOffset = tile.DataOffset;
    cell.DataSize = tile.DataSize;
}

}  // namespace pixadra
