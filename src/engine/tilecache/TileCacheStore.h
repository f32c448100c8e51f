#pragma once
// Where scaled tiles are kept from one render to the next (MemoryTileCache, DiskTileCache), and
// the tile source that asks it before it decodes. A store only ever holds copies: what it
// cannot serve intact it does not serve, and a tile is then decoded as without it.
#include <atomic>
#include <cstdint>

#include "engine/tilecache/ScaledTiles.h"
#include "engine/tilecache/TileCacheKey.h"
#include "imaging/Bitmap.h"

namespace pixadra {

class TileCacheStore {
  public:
    virtual ~TileCacheStore() = default;
    // The tile kept under the key, or an empty bitmap. Called from several threads at once;
    // never throws.
    virtual Bitmap Find(const TileCacheKey& key) = 0;
    // Keeps a copy of the tile under the key, or does not (a full disk, the bound). Called
    // from several threads at once; never throws.
    virtual void Keep(const TileCacheKey& key, const Bitmap& tile) = 0;
};

// Reads each tile's stored JPEG and takes its scaled pixels from the store when they are
// there; decodes and scales (and keeps) them otherwise. The pixels are those of
// DecodingTileSource, and so are the errors.
class CachedTileSource : public ScaledTileSource {
  public:
    // `quickDecode`: as DecodingTileSource.
    CachedTileSource(int64_t targetArea, int64_t ceiling, TileCacheStore& store, bool quickDecode = false)
        : targetArea_(targetArea), ceiling_(ceiling), store_(store), quickDecode_(quickDecode) {}
    Bitmap Scaled(const ScaledTileKey& key) override;

    int64_t Hits() const { return hits_; }
    int64_t Misses() const { return misses_; }

  private:
    int64_t targetArea_;
    int64_t ceiling_;  // the most pixels a stored tile may claim
    TileCacheStore& store_;
    bool quickDecode_;
    std::atomic<int64_t> hits_{0};
    std::atomic<int64_t> misses_{0};
};

}  // namespace pixadra
