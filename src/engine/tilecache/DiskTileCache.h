#pragma once
// Scaled tiles kept on disk between runs (the command line's cache, in "tiles/" of the user's
// cache folder). A run writes the tiles it scaled into one pack file of its own, beside its
// place, and renames it into place whole when it saves (one file per run, not per tile, so a
// first render pays a few appends for its cache and no file creations). Runs at the same time
// share the folder without locks: each reads the packs that were whole when it first looked,
// writes only its own and never changes one in place. Every entry carries its key and a
// checksum of its pixels and every pack a checksum of its index: a process killed while
// writing, a damaged disk or a file put there by hand is never served.
// Trim keeps the folder within a bound, the least recently used packs going first.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/tilecache/TileCacheStore.h"

namespace pixadra {

constexpr int64_t kDiskTileCacheBytes = int64_t{1024} << 20;
// An entry: "PXTILE01", the key's fields, the CRC-32 of the pixels, then the pixels row by row.
constexpr std::size_t kTileEntryHeaderBytes = 64;

class DiskTileCache : public TileCacheStore {
  public:
    // `cacheFolder` is the user's cache folder (UserCacheFolder()); empty keeps nothing.
    DiskTileCache(const std::string& cacheFolder, int64_t boundBytes = kDiskTileCacheBytes);
    // Saves what was kept and not yet saved.
    ~DiskTileCache() override;
    DiskTileCache(const DiskTileCache&) = delete;
    DiskTileCache& operator=(const DiskTileCache&) = delete;

    // Finds tiles of packs saved by earlier runs and by this one.
    Bitmap Find(const TileCacheKey& key) override;
    // Adds the tile to this run's pack, which Save puts in place.
    void Keep(const TileCacheKey& key, const Bitmap& tile) override;
    // Puts the tiles kept since the last save in place as one pack. Never throws.
    void Save();
    // Saves, then removes what killed writers left behind (temporaries whose writer holds no
    // lock on them), and the least recently used packs (by modification time, which a use
    // renews) until the packs and the live writers' temporaries take at most the bound.
    // Never throws.
    void Trim();

    const std::string& Folder() const { return folder_; }
    // The packs in place, by file name.
    std::vector<std::string> PackNames() const;

  private:
    struct Pack;
    struct Place {
        std::shared_ptr<Pack> pack;
        int64_t offset = 0;  // of the entry's header
    };
    struct Writing;

    // `tileBytes`: the pixels of each tile of the setting.
    void LoadPacksOnce(const std::string& setting, int64_t tileBytes);
    void AddPack(const std::shared_ptr<Pack>& pack,
                 const std::vector<std::pair<TileCacheKey, int64_t>>& entries);
    void FlushWritingLocked();
    Bitmap ReadEntry(const Place& place, const TileCacheKey& key) const;

    std::string folder_;  // ends in "/"; empty when there is no cache
    int64_t bound_;
    mutable std::mutex mutex_;
    std::unordered_set<std::string> settingsLoaded_;
    // A key is in two packs when two runs kept its tile at once; a place that fails its
    // checks is forgotten and the next one tried.
    std::unordered_multimap<TileCacheKey, Place, TileCacheKeyHash> places_;
    std::unique_ptr<Writing> writing_;
    bool writingFailed_ = false;
    std::atomic<uint64_t> packsWritten_{0};
};

}  // namespace pixadra
