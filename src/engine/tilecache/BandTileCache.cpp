/*
 * Keeps held tiles in an ordered set keyed by (next band, tile), so the set's front holds the
 * tiles the finished band used and its back holds those needed latest or never again. Put and Drop
 * keep bytes_, held_ and the set in step. BandDone re-keys the tiles it finds at the front, then
 * evicts from the back.
 */
#include "engine/tilecache/BandTileCache.h"

#include <limits>

namespace pixadra {

BandTileCache::BandTileCache(std::vector<std::vector<int32_t>> bandsOfTile, int64_t budgetBytes)
    : bandsOfTile_(std::move(bandsOfTile)),
      nextUse_(bandsOfTile_.size(), 0),
      held_(bandsOfTile_.size()),
      budget_(budgetBytes) {}

const Bitmap* BandTileCache::Find(int32_t tile) const {
    const Bitmap& held = held_[static_cast<std::size_t>(tile)];
    return held.Empty() ? nullptr : &held;
}

int32_t BandTileCache::NextBand(int32_t tile) const {
    const auto& bands = bandsOfTile_[static_cast<std::size_t>(tile)];
    const std::size_t next = nextUse_[static_cast<std::size_t>(tile)];
    // INT32_MAX stands for no later band, so such tiles sort after every real band.
    return next < bands.size() ? bands[next] : std::numeric_limits<int32_t>::max();
}

void BandTileCache::Put(int32_t tile, Bitmap scaled) {
    // Dropping first keeps a second Put of the same tile from counting its bytes twice or leaving
    // a stale set entry.
    Drop(tile);
    bytes_ += static_cast<int64_t>(scaled.ByteCount());
    held_[static_cast<std::size_t>(tile)] = std::move(scaled);
    byNextBand_.insert({NextBand(tile), tile});
    if (bytes_ > peakBytes_) peakBytes_ = bytes_;
}

void BandTileCache::Drop(int32_t tile) {
    Bitmap& held = held_[static_cast<std::size_t>(tile)];
    if (held.Empty()) return;
    byNextBand_.erase({NextBand(tile), tile});
    bytes_ -= static_cast<int64_t>(held.ByteCount());
    held = Bitmap();
}

void BandTileCache::BandDone(int32_t band) {
    // The tiles used in this band are the held ones whose next band is this one.
    std::vector<int32_t> used;
    for (auto it = byNextBand_.begin(); it != byNextBand_.end() && it->first <= band;) {
        used.push_back(it->second);
        it = byNextBand_.erase(it);
    }
    // Each tile is already out of the set when its nextUse_ advances. Drop finds an entry by the
    // current NextBand, so an entry left in the set while it changed could no longer be found.
    // Example: with bands {2,5,9}, BandDone(5) moves next from 1 to 2 and re-keys the tile under
    // 9.
    for (int32_t tile : used) {
        auto& next = nextUse_[static_cast<std::size_t>(tile)];
        const auto& bands = bandsOfTile_[static_cast<std::size_t>(tile)];
        while (next < bands.size() && bands[next] <= band) ++next;
        byNextBand_.insert({NextBand(tile), tile});
    }
    // Tiles without a later band sort last, so they go first, then the farthest.
    while (!byNextBand_.empty()) {
        const auto last = std::prev(byNextBand_.end());
        // Tiles without a later band are dropped even within budget.
        if (last->first != std::numeric_limits<int32_t>::max() && bytes_ <= budget_) break;
        Drop(last->second);
    }
}

}  // namespace pixadra
