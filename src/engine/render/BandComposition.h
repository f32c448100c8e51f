#pragma once
// Composition band by band: the mosaic is made a few rows of tiles at a time and each band is
// handed to the files being written (and any other consumer of its rows), so memory holds one
// band and a bounded cache of scaled tiles, not the whole mosaic.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/session/CellGrid.h"
#include "imaging/RowConsumer.h"
#include "imaging/TileShape.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;
class ScaledTileSource;
class TileCacheStore;

// Scaled tiles kept between bands (BandTileCache) by default.
constexpr int64_t kDefaultTileCacheBytes = int64_t{256} << 20;
// A band is whole rows of tiles, at least this many rows of pixels.
constexpr int kMinBandRows = 32;

struct BandOptions {
    int threads = 0;  // tiles decoded at once; 0: as many as the machine has cores
    int64_t tileCacheBytes = kDefaultTileCacheBytes;
    ScaledTileSource* tiles = nullptr;  // where scaled tiles come from; nullptr: the databases
    // With the databases: scaled tiles kept from earlier renders, asked before a tile is
    // decoded and given every tile decoded; nullptr: none.
    TileCacheStore* tileStore = nullptr;
    // Percent by which each placed tile moves towards its cell's colour (ColorCorrection); 0
    // places the tiles as they are.
    int colorCorrection = 0;
    // Stored tiles decoded at a reduced scale and then scaled as usual (ScaleStoredTile); off:
    // at full size.
    bool quickDecode = false;
};

struct BandStatistics {
    int64_t decodedTiles = 0;  // scaled tiles asked of the source (distinct tiles when all fit)
    int64_t storedTiles = 0;   // of those, found in the tile store
    int64_t distinctTiles = 0;
    int64_t peakCacheBytes = 0;
    int32_t bands = 0;
};

// Rows of tiles in one band for tiles of `tileHeight` pixels.
int BandTileRows(int tileHeight);

// Composes the matched grid (cells without tile stay white) and hands its rows, top to
// bottom, band by band, to every consumer in the order given; each consumer sees every row
// once. The pixels are exactly those of the whole mosaic composed in memory. Throws SizeError
// before any work for an impossible size, FileError for a missing data file and DamagedTileError
// (named as the edit page lists it) for a tile that cannot be read, decoded or scaled; the
// consumers have then seen only some of the rows.
BandStatistics ComposeMosaicInBands(const Session& session, const CellGrid& grid, int64_t targetArea,
                                    TileShape shape, const std::string& databaseFolder,
                                    const std::vector<RowConsumer*>& consumers, const Progress& progress = {},
                                    const BandOptions& options = {});

}  // namespace pixadra
