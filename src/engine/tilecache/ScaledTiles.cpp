/*
 * Reads a tile's stored JPEG and turns it into a bitmap of exactly key.width by key.height. It
 * decodes, optionally at a reduced JPEG scale, crops to the key's shape and target area, and
 * checks the final size. Errors reported generically are rethrown as DamagedTileError, unless the
 * database's data file is missing.
 */
#include "engine/tilecache/ScaledTiles.h"

#include "engine/database/DamagedTile.h"
#include "engine/database/DataFile.h"
#include "engine/database/TileDecoding.h"
#include "imaging/JpegScale.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// A missing data file is the database's fault, not the tile's.
[[noreturn]] void ThrowForTile(const ScaledTileKey& key, const PixadraError& error) {
    // Called only from catch handlers, where throw; rethrows the error being handled, so a missing
    // data file keeps its own error.
    if (!FileExists(key.databasePath + ".dat")) throw;
    throw DamagedTileError(FileNameOf(key.databasePath), key.offset, key.size, error.what());
}

// The scale at which the shape's cut of the decoded tile is still at least twice the tile.
JpegScaleChoice QuickTileScale(const ScaledTileKey& key, int& fullWidth, int& fullHeight, int& denominator) {
    // The lambda holds references to key and the three outputs, which stay valid while
    // ScaleStoredTile's DecodeTileStream call runs.
    return [&](int width, int height) {
        fullWidth = width;
        fullHeight = height;
        denominator = SmallestJpegScale(width, height, [&key](int scaledWidth, int scaledHeight) {
            int64_t cutWidth = 0, cutHeight = 0;
            ShapeCropSize(scaledWidth, scaledHeight, key.shape, cutWidth, cutHeight);
            // Example: a 64 x 48 tile needs a cut of at least 128 x 96 at the chosen scale.
            return cutWidth >= 2 * int64_t{key.width} && cutHeight >= 2 * int64_t{key.height};
        });
        return denominator;
    };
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
                       int64_t ceiling, bool quickDecode) {
    Bitmap tile;
    int fullWidth = 0, fullHeight = 0, denominator = 1;
    tile = DecodeTileStream(jpeg, key.databasePath, key.offset, key.size, ceiling,
                            quickDecode ? QuickTileScale(key, fullWidth, fullHeight, denominator) : nullptr);
    try {
        // The denominator exceeds 1 only when the quick-scale callback chose a reduced scale. The
        // crop must then map the shape from the full size.
        if (denominator > 1)
            CropToShapeAtScale(tile, fullWidth, fullHeight, denominator, key.shape, targetArea);
        else
            CropToShape(tile, key.shape, targetArea, 0, true);
    } catch (const DamagedTileError&) {
        throw;
    } catch (const PixadraError& error) {
        ThrowForTile(key, error);
    }
    // Catches any decode or crop path that yields a different size, as a plain PixadraError.
    if (tile.Width() != key.width || tile.Height() != key.height) {
        throw PixadraError("The tile at offset " + std::to_string(key.offset) + " of database \"" +
                           key.databasePath + "\" came out at " + std::to_string(tile.Width()) + " x " +
                           std::to_string(tile.Height()) + " pixels instead of " + std::to_string(key.width) +
                           " x " + std::to_string(key.height));
    }
    return tile;
}

Bitmap DecodingTileSource::Scaled(const ScaledTileKey& key) {
    return ScaleStoredTile(ReadStoredTile(key), key, targetArea_, ceiling_, quickDecode_);
}

}  // namespace pixadra
