#pragma once
// Scaled tiles kept on disk between runs (the command line's cache, in "tiles/" of the user's
// cache folder), one file per tile, named after its key. Runs at the same time share it without
// locks: an entry is written beside its place and renamed into it whole, so a reader sees a
// whole entry or none, and two writers of one key write the same bytes. Every entry carries its
// key and a checksum of its pixels and is served only when both match and its length is right:
// a process killed while writing, a damaged disk or a file put there by hand is never served.
// Trim keeps the folder within a bound, the least recently used entries going first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/mosaic/TileCacheStore.h"

namespace pixadra {

constexpr int64_t kDiskTileCacheBytes = int64_t{1024} << 20;
// An entry: "PXTILE01", the key's fields, the CRC-32 of the pixels, then the pixels row by row.
constexpr std::size_t kTileEntryHeaderBytes = 64;

class DiskTileCache : public TileCacheStore {
  public:
    // `cacheFolder` is the user's cache folder (UserCacheFolder()); empty keeps nothing.
    DiskTileCache(const std::string& cacheFolder, int64_t boundBytes = kDiskTileCacheBytes);
    Bitmap Find(const TileCacheKey& key) override;
    void Keep(const TileCacheKey& key, const Bitmap& tile) override;
    // Removes the least recently used entries (by modification time, which a use renews) until
    // the entries take at most the bound, and what killed writers left behind. Never throws.
    void Trim();

    const std::string& Folder() const { return folder_; }
    std::string EntryPath(const TileCacheKey& key) const;

  private:
    std::string folder_;  // ends in "/"; empty when there is no cache
    int64_t bound_;
    std::atomic<uint64_t> written_{0};
};

}  // namespace pixadra
