#include "engine/tilecache/ScaledTiles.h"

#include "engine/database/DamagedTile.h"
#include "engine/database/DataFile.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// A missing data file is the database's fault, not the tile's.
[[noreturn]] void ThrowForTile(const ScaledTileKey& key, const PixadraError& error) {
    if (!FileExists(key.databasePath + ".dat")) throw;
    throw DamagedTileError(FileNameOf(key.databasePath), key.offset, key.size, error.what());
}

}  // namespace

std::vector<uint8_t> ReadStoredTile(const ScaledTileKey& key) {
    try {
        return ReadTileJpeg(key.databasePath, key.offset, key.size);
    } catch (const DamagedTileError&) {
        throw;
    } catch (const PixadraError& error) {
        ThrowForTile(key, error);
    }
}

Bitmap ScaleStoredTile(const std::vector<uint8_t>& jpeg, const ScaledTileKey& key, int64_t targetArea,
                       int64_t ceiling) {
    Bitmap tile;
    try {
        tile = DecodeJpeg(jpeg.data(), jpeg.size(), key.databasePath + ".dat", ceiling);
    } catch (const PixadraError& error) {
        throw DamagedTileError(FileNameOf(key.databasePath), key.offset, key.size, error.what());
    }
    try {
        CropToShape(tile, key.shape, targetArea, 0, true);
    } catch (const DamagedTileError&) {
        throw;
    } catch (const PixadraError& error) {
        ThrowForTile(key, error);
    }
    if (tile.Width() != key.width || tile.Height() != key.height) {
        throw PixadraError("The tile at offset " + std::to_string(key.offset) + " of database \"" +
                           key.databasePath + "\" came out at " + std::to_string(tile.Width()) + " x " +
                           std::to_string(tile.Height()) + " pixels instead of " + std::to_string(key.width) +
                           " x " + std::to_string(key.height));
    }
    return tile;
}

Bitmap DecodingTileSource::Scaled(const ScaledTileKey& key) {
    return ScaleStoredTile(ReadStoredTile(key), key, targetArea_, ceiling_);
}

}  // namespace pixadra
