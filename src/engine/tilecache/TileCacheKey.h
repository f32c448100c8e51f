#pragma once
// What a scaled tile's pixels follow from, and so what a cache of scaled tiles files them under:
// the bytes of the tile's stored JPEG (their length and 128-bit hash, not the tile's place in
// its database, so a changed or re-created database finds none of its old entries), the size
// and shape it is scaled to, and the versions of the scaling and of the JPEG library that decoded it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pixadra {

struct ScaledTileKey;

// Raised whenever decoding, cutting or scaling a tile changes its pixels, so that no cache
// serves tiles scaled the old way.
constexpr uint32_t kTileScalingVersion = 1;
// Set in `scaling` for tiles decoded at a reduced scale (quick decoding): their pixels differ
// from the full decode's, so they are filed apart.
constexpr uint32_t kQuickDecodedScaling = uint32_t{1} << 16;

struct TileCacheKey {
    uint64_t jpegBytes = 0;
    uint64_t jpegHashHigh = 0;  // XXH3, 128 bits
    uint64_t jpegHashLow = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t shape = 0;
    int64_t targetArea = 0;
    uint32_t scaling = kTileScalingVersion;
    uint32_t decoder = 0;  // libjpeg-turbo's version number: a new decoder may round differently

    bool operator==(const TileCacheKey&) const = default;
};

TileCacheKey MakeTileCacheKey(const std::vector<uint8_t>& jpeg, const ScaledTileKey& tile, int64_t targetArea,
                              bool quickDecode = false);

// The key as a file name of hexadecimal digits (every field, so names differ when keys do).
std::string TileCacheKeyName(const TileCacheKey& key);

struct TileCacheKeyHash {
    std::size_t operator()(const TileCacheKey& key) const;
};

}  // namespace pixadra
