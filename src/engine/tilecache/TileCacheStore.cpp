/*
 * Serves a tile's scaled pixels from the store when a copy of the right size is kept; otherwise it
 * decodes, keeps and counts it.
 */
#include "engine/tilecache/TileCacheStore.h"

namespace pixadra {

Bitmap CachedTileSource::Scaled(const ScaledTileKey& key) {
    // The JPEG is read even on a hit, because its bytes are part of the key.
    const std::vector<uint8_t> jpeg = ReadStoredTile(key);
    const TileCacheKey cacheKey = MakeTileCacheKey(jpeg, key, targetArea_, quickDecode_);
    Bitmap kept = store_.Find(cacheKey);
    if (!kept.Empty() && kept.Width() == key.width && kept.Height() == key.height) {
        ++hits_;
        return kept;
    }
    Bitmap tile = ScaleStoredTile(jpeg, key, targetArea_, ceiling_, quickDecode_);
    store_.Keep(cacheKey, tile);
    ++misses_;
    return tile;
}

}  // namespace pixadra
