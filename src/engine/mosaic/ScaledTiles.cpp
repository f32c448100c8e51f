/*
 * Decodes one stored tile within the picture ceiling, crops it to the key's shape and target area,
 * then checks that it has the key's width and height. A DamagedTileError passes through as it is.
 * Any other PixadraError becomes a DamagedTileError naming the database file, offset and size,
 * unless the database's .dat file is absent, in which case the original error is rethrown.
 */
#include "engine/mosaic/ScaledTiles.h"

#include "engine/database/DamagedTile.h"
#include "engine/database/TileDecoding.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {

Bitmap DecodingTileSource::Scaled(const ScaledTileKey& key) {
    Bitmap tile;
    try {
        tile = DecodeTile(key.databasePath, key.offset, key.size, ceiling_);
        CropToShape(tile, key.shape, targetArea_, 0, true);
    } catch (const DamagedTileError&) {
        throw;
    } catch (const PixadraError& error) {
        // A missing data file is the database's fault, not the tile's.
        if (!FileExists(key.databasePath + ".dat")) throw;
        throw DamagedTileError(FileNameOf(key.databasePath), key.offset, key.size, error.what());
    }
    // This check sits outside the try, so a wrong size stays a plain PixadraError and is never
    // reported as a damaged tile.
    if (tile.Width() != key.width || tile.Height() != key.height) {
        throw PixadraError("The tile at offset " + std::to_string(key.offset) + " of database \"" +
                           key.databasePath + "\" came out at " + std::to_string(tile.Width()) + " x " +
                           std::to_string(tile.Height()) + " pixels instead of " + std::to_string(key.width) +
                           " x " + std::to_string(key.height));
    }
    return tile;
}

}  // namespace pixadra
