/*
 * Builds the cache key of a scaled tile from its JPEG bytes (length, CRC-32 and Adler-32) and from
 * the output it is scaled to (width, height, shape code and target area). It also turns a key into
 * a text name and into a hash for unordered containers. MakeTileCacheKey leaves the scaling field
 * as the struct gives it.
 */
#include "engine/mosaic/TileCacheKey.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>

#include "engine/mosaic/ScaledTiles.h"

namespace pixadra {
namespace {

// zlib's checksums take at most 4 GiB a call.
template <typename Sum>
uint32_t Checksum(Sum sum, const std::vector<uint8_t>& bytes) {
    uLong value = sum(0, nullptr, 0);
    for (std::size_t done = 0; done < bytes.size();) {
        // Parts are at most 1 GiB, which keeps each length within uInt; 3 GiB of bytes takes three
        // calls.
        const std::size_t part = std::min<std::size_t>(bytes.size() - done, 1u << 30);
        value = sum(value, bytes.data() + done, static_cast<uInt>(part));
        done += part;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

TileCacheKey MakeTileCacheKey(const std::vector<uint8_t>& jpeg, const ScaledTileKey& tile,
                              int64_t targetArea) {
    TileCacheKey key;
    key.jpegBytes = jpeg.size();
    key.jpegCrc32 = Checksum(crc32, jpeg);
    key.jpegAdler32 = Checksum(adler32, jpeg);
    key.width = tile.width;
    key.height = tile.height;
    key.shape = ShapeCode(tile.shape);
    key.targetArea = targetArea;
    return key;
}

std::string TileCacheKeyName(const TileCacheKey& key) {
    char name[160];
    // Both checksums come first as 16 fixed hex digits, then length, width, height, shape, area
    // and scaling in hex, so equal keys give equal names.
    std::snprintf(name, sizeof name, "%08x%08x-%llx-%x-%x-%x-%llx-v%x", key.jpegCrc32, key.jpegAdler32,
                  static_cast<unsigned long long>(key.jpegBytes), static_cast<unsigned>(key.width),
                  static_cast<unsigned>(key.height), static_cast<unsigned>(key.shape),
                  static_cast<unsigned long long>(key.targetArea), key.scaling);
    return name;
}

std::size_t TileCacheKeyHash::operator()(const TileCacheKey& key) const {
    uint64_t h = (uint64_t{key.jpegCrc32} << 32 | key.jpegAdler32) ^ key.jpegBytes * 0x9E3779B97F4A7C15ull;
    // Each field passes through uint32_t so that a negative int cannot fill the upper 32 bits.
    // Each is then mixed in by XOR and a multiply by the 64-bit FNV prime.
    for (uint64_t part : {uint64_t(uint32_t(key.width)), uint64_t(uint32_t(key.height)),
                          uint64_t(uint32_t(key.shape)), uint64_t(key.targetArea), uint64_t(key.scaling)})
        h = (h ^ part) * 0x100000001B3ull;
    return static_cast<std::size_t>(h);
}

}  // namespace pixadra
