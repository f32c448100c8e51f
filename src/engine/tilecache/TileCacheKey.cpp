/*
 * Builds the key a scaled tile is cached under from the exact bytes of its stored JPEG and from
 * what the scaling was asked for, then turns that key into a file name or a hash for unordered
 * containers. The bytes given must be the ones the tile is actually decoded from, since their
 * length and XXH3 hash are the only part of the key that ties it to the tile.
 */
#include "engine/tilecache/TileCacheKey.h"

#include <jconfig.h>
#include <xxhash.h>

#include <cstdio>

#include "engine/tilecache/ScaledTiles.h"

namespace pixadra {

TileCacheKey MakeTileCacheKey(const std::vector<uint8_t>& jpeg, const ScaledTileKey& tile, int64_t targetArea,
                              bool quickDecode) {
    TileCacheKey key;
    key.jpegBytes = jpeg.size();
    const XXH128_hash_t hash = XXH3_128bits(jpeg.data(), jpeg.size());
    key.jpegHashHigh = hash.high64;
    key.jpegHashLow = hash.low64;
    key.width = tile.width;
    key.height = tile.height;
    key.shape = ShapeCode(tile.shape);
    key.targetArea = targetArea;
    // The OR keeps kTileScalingVersion in the low bits and sets bit 16, so version 1 with quick
    // decoding is filed as 0x10001.
    if (quickDecode) key.scaling |= kQuickDecodedScaling;
    // This is libjpeg-turbo's version as compiled in from jconfig.h, so building against another
    // version changes every key.
    key.decoder = LIBJPEG_TURBO_VERSION_NUMBER;
    return key;
}

std::string TileCacheKeyName(const TileCacheKey& key) {
    // The longest name is 32 hash digits, 16 for each 64-bit field, 8 for each 32-bit one and
    // eight separators, about 112 characters, so 160 bytes leave room.
    char name[160];
    std::snprintf(name, sizeof name, "%016llx%016llx-%llx-%x-%x-%x-%llx-v%x-%x",
                  static_cast<unsigned long long>(key.jpegHashHigh),
                  static_cast<unsigned long long>(key.jpegHashLow),
                  static_cast<unsigned long long>(key.jpegBytes), static_cast<unsigned>(key.width),
                  static_cast<unsigned>(key.height), static_cast<unsigned>(key.shape),
                  static_cast<unsigned long long>(key.targetArea), key.scaling, key.decoder);
    return name;
}

std::size_t TileCacheKeyHash::operator()(const TileCacheKey& key) const {
    // Only the low half of the hash is used, with the length spread by a 64-bit multiply. `^`
    // binds looser than `*`, so the length is multiplied before the XOR. Each further field is
    // then folded in FNV-1a style, with the signed fields widened through uint32_t first so
    // negative values do not sign-extend.
    uint64_t h = key.jpegHashLow ^ key.jpegBytes * 0x9E3779B97F4A7C15ull;
    for (uint64_t part :
         {uint64_t(uint32_t(key.width)), uint64_t(uint32_t(key.height)), uint64_t(uint32_t(key.shape)),
          uint64_t(key.targetArea), uint64_t(key.scaling), uint64_t(key.decoder)})
        h = (h ^ part) * 0x100000001B3ull;
    return static_cast<std::size_t>(h);
}

}  // namespace pixadra
