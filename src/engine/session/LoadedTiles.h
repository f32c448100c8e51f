#pragma once
// The tiles in memory: the session's list that the render, the edit page and the
// synchronisation load what they need into.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/session/ColorSignature.h"

namespace pixadra {

struct TDataBaseTile {
    // By shape code (square, portrait, landscape), as the index stores them: the 16 sub-cells'
    // mean red, green and blue, sub-column outermost; a loaded tile's pixel counts are always
    // 0, so bytes hold all there is, and a large index loads into a quarter of the memory.
    std::array<PackedSignature, 3> Signatures{};
    // By shape code: the inner detail of the tile as the mosaic shows it (see TileDetail), for
    // the detail matching; 0 until a render that matches so loads them.
    std::array<float, 3> Detail{};
    int32_t UseCount = 0;
    std::string Source;
    std::string FileName;
    std::string DataBaseName;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
};

// One entry of the list: the tile, or nothing once it was deleted on the edit page or found
// again by a synchronisation. Points into the list's storage.
class TileSlot {
  public:
    TileSlot() = default;
    explicit TileSlot(TDataBaseTile* tile) : tile_(tile) {}

    TDataBaseTile* get() const { return tile_; }
    TDataBaseTile& operator*() const { return *tile_; }
    TDataBaseTile* operator->() const { return tile_; }
    explicit operator bool() const { return tile_ != nullptr; }
    // The tile leaves the list (its storage is given back when the list is cleared).
    void reset() { tile_ = nullptr; }

  private:
    TDataBaseTile* tile_ = nullptr;
};

// The loaded tiles in the order they were added. Tiles are stored in blocks of many, which
// never move, so a 100,000-tile index loads without an allocation per tile and a tile's
// address holds for as long as the list keeps it.
class LoadedTileList {
  public:
    using iterator = std::vector<TileSlot>::iterator;
    using const_iterator = std::vector<TileSlot>::const_iterator;

    LoadedTileList() = default;
    LoadedTileList(const LoadedTileList&) = delete;
    LoadedTileList& operator=(const LoadedTileList&) = delete;
    ~LoadedTileList();

    // A new tile at the end, default-initialised, to be filled in place.
    TDataBaseTile& Add();
    // An empty entry at the end.
    void AddEmpty();
    // Room for `count` entries in all without a further allocation of the list of entries.
    void reserve(std::size_t count);
    // Removes the entries from `count` on, and the tiles they hold.
    void Truncate(std::size_t count);
    void clear() { Truncate(0); }

    std::size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    TileSlot& operator[](std::size_t i) { return slots_[i]; }
    const TileSlot& operator[](std::size_t i) const { return slots_[i]; }
    TileSlot& back() { return slots_.back(); }
    const TileSlot& back() const { return slots_.back(); }
    iterator begin() { return slots_.begin(); }
    iterator end() { return slots_.end(); }
    const_iterator begin() const { return slots_.begin(); }
    const_iterator end() const { return slots_.end(); }

  private:
    struct FreeBlock {
        void operator()(TDataBaseTile* block) const;
    };
    using Block = std::unique_ptr<TDataBaseTile, FreeBlock>;

    std::vector<TileSlot> slots_;
    // Each entry's count of stored tiles before it, so that Truncate knows which tiles to end.
    std::vector<std::size_t> storedBefore_;
    std::vector<Block> blocks_;
    std::size_t stored_ = 0;  // tiles constructed in the blocks, the last block partly filled
};

}  // namespace pixadra
