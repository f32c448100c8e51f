#pragma once
// Scaled tiles kept in memory for as long as the cache lives (the wizard keeps one for its
// session, so rendering again after going back to the options finds its tiles scaled). When
// the tiles kept pass the budget, the least recently used go first.
#include <cstdint>
#include <list>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "engine/tilecache/TileCacheStore.h"

namespace pixadra {

// What the wizard keeps: about 100,000 tiles of 32 x 24 pixels.
constexpr int64_t kMemoryTileCacheBytes = int64_t{256} << 20;

class MemoryTileCache : public TileCacheStore {
  public:
    explicit MemoryTileCache(int64_t budgetBytes = kMemoryTileCacheBytes) : budget_(budgetBytes) {}
    Bitmap Find(const TileCacheKey& key) override;
    void Keep(const TileCacheKey& key, const Bitmap& tile) override;

    int64_t Bytes() const;
    std::size_t Count() const;

  private:
    using Entry = std::pair<TileCacheKey, Bitmap>;
    mutable std::mutex mutex_;
    std::list<Entry> byUse_;  // most recently used first
    std::unordered_map<TileCacheKey, std::list<Entry>::iterator, TileCacheKeyHash> index_;
    int64_t budget_;
    int64_t bytes_ = 0;
};

}  // namespace pixadra
