#pragma once
// A tile as the mosaic shows it: decoded from its database, cut to the shape and scaled to the
// tile size. Composition asks for tiles through this one interface, so a cache of scaled tiles
// (in memory, on disk) can stand between it and the databases.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/TileShape.h"

namespace pixadra {

struct ScaledTileKey {
    std::string databasePath;  // the database folder followed by the name
    int32_t offset = 0;
    int32_t size = 0;
    int32_t width = 0;  // the tile size in the mosaic
    int32_t height = 0;
    TileShape shape = TileShape::Landscape;

    bool operator==(const ScaledTileKey&) const = default;
};

class ScaledTileSource {
  public:
    virtual ~ScaledTileSource() = default;
    // The tile at exactly width x height pixels. Called from several threads at once. Throws
    // FileError for a missing data file, DamagedTileError for a tile that does not decode or
    // scale, PixadraError when it does not come out at the tile size.
    virtual Bitmap Scaled(const ScaledTileKey& key) = 0;
};

// The tile's stored JPEG stream. Throws as ScaledTileSource::Scaled does.
std::vector<uint8_t> ReadStoredTile(const ScaledTileKey& key);
// The stored stream decoded (refused past `ceiling` pixels), cut to the shape and scaled for
// tiles of `targetArea` pixels. With `quickDecode` it is decoded at the smallest of
// libjpeg-turbo's scales whose cut is still at least twice the tile's width and height, then cut
// and scaled the same way. Throws as ScaledTileSource::Scaled does.
Bitmap ScaleStoredTile(const std::vector<uint8_t>& jpeg, const ScaledTileKey& key, int64_t targetArea,
                       int64_t ceiling, bool quickDecode = false);

// Reads, decodes and scales every tile asked for, for mosaics of tiles of `targetArea`
// pixels (the tile size of the options, which the key's size follows from).
class DecodingTileSource : public ScaledTileSource {
  public:
    // `ceiling`: the most pixels a stored tile may claim (the session's picture ceiling).
    // `quickDecode`: as ScaleStoredTile.
    DecodingTileSource(int64_t targetArea, int64_t ceiling, bool quickDecode = false)
        : targetArea_(targetArea), ceiling_(ceiling), quickDecode_(quickDecode) {}
    Bitmap Scaled(const ScaledTileKey& key) override;

  private:
    int64_t targetArea_;
    int64_t ceiling_;
    bool quickDecode_;
};

}  // namespace pixadra
