/*
 * Runs a least-recently-used cache as a list of (key, bitmap) in order of use plus a hash map from
 * each key to its list node. Find moves a hit to the front; Keep adds at the front and evicts from
 * the back. Both work under one mutex.
 */
#include "engine/tilecache/MemoryTileCache.h"

#include <new>

namespace pixadra {

Bitmap MemoryTileCache::Find(const TileCacheKey& key) {
    try {
        const std::lock_guard lock(mutex_);
        const auto found = index_.find(key);
        if (found == index_.end()) return {};
        // splice relinks the node, so the iterator stored in index_ stays valid.
        byUse_.splice(byUse_.begin(), byUse_, found->second);
        return found->second->second;
    } catch (const std::bad_alloc&) {
        return {};
    }
}

void MemoryTileCache::Keep(const TileCacheKey& key, const Bitmap& tile) {
    const int64_t size = static_cast<int64_t>(tile.ByteCount());
    // A tile larger than the whole budget would push out every other tile and then itself.
    if (tile.Empty() || size > budget_) return;
    try {
        const std::lock_guard lock(mutex_);
        // A key already kept is left in place and not marked as used.
        if (index_.count(key) != 0) return;
        byUse_.emplace_front(key, tile);
        try {
            index_.emplace(key, byUse_.begin());
        } catch (const std::bad_alloc&) {
            // Undoes the list insert so the list and the map never disagree.
            byUse_.pop_front();
            return;
        }
        bytes_ += size;
        while (bytes_ > budget_) {
            bytes_ -= static_cast<int64_t>(byUse_.back().second.ByteCount());
            index_.erase(byUse_.back().first);
            byUse_.pop_back();
        }
    } catch (const std::bad_alloc&) {
        // Not kept; the tile is decoded again next time.
    }
}

int64_t MemoryTileCache::Bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::size_t MemoryTileCache::Count() const {
    const std::lock_guard lock(mutex_);
    return index_.size();
}

}  // namespace pixadra
