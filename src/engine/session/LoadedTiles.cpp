/*
 * Constructs tiles in place inside fixed blocks of raw memory, with slots pointing at them. For
 * each slot, storedBefore_ records how many tiles were built before it. Truncate uses this to
 * destroy exactly the tiles behind the removed slots.
 */
#include "engine/session/LoadedTiles.h"

#include <new>

namespace pixadra {
namespace {

// About 800 KiB a block: few allocations for a large index, little unused room for a small one.
constexpr std::size_t kTilesPerBlock = 1024;

}  // namespace

// Frees only raw memory and runs no destructors, so the tiles must be ended first.
void LoadedTileList::FreeBlock::operator()(TDataBaseTile* block) const {
    ::operator delete(block);
}

LoadedTileList::~LoadedTileList() {
    // Clearing destroys every tile before the blocks are freed.
    clear();
}

TDataBaseTile& LoadedTileList::Add() {
    // A new block is allocated only when all existing blocks are full. For example, the 1025th
    // tile opens a second block.
    if (stored_ == blocks_.size() * kTilesPerBlock)
        blocks_.emplace_back(
            static_cast<TDataBaseTile*>(::operator new(kTilesPerBlock * sizeof(TDataBaseTile))));
    slots_.emplace_back();
    storedBefore_.push_back(stored_);
    TDataBaseTile* tile =
        new (blocks_[stored_ / kTilesPerBlock].get() + stored_ % kTilesPerBlock) TDataBaseTile;
    ++stored_;
    slots_.back() = TileSlot(tile);
    return *tile;
}

void LoadedTileList::AddEmpty() {
    slots_.emplace_back();
    storedBefore_.push_back(stored_);
}

void LoadedTileList::reserve(std::size_t count) {
    slots_.reserve(count);
    storedBefore_.reserve(count);
}

void LoadedTileList::Truncate(std::size_t count) {
    if (count >= slots_.size()) return;
    // Empty slots hold no tile, so the tiles to destroy are counted from storedBefore_, not from
    // the number of slots.
    const std::size_t keep = storedBefore_[count];
    while (stored_ > keep) {
        --stored_;
        (blocks_[stored_ / kTilesPerBlock].get() + stored_ % kTilesPerBlock)->~TDataBaseTile();
    }
    // Frees blocks no longer needed. For example, 1500 kept tiles keep two blocks.
    blocks_.resize((stored_ + kTilesPerBlock - 1) / kTilesPerBlock);
    slots_.resize(count);
    storedBefore_.resize(count);
}

}  // namespace pixadra
