#include "engine/matching/PrunedTileMatcher.h"

#include <algorithm>
#include <vector>

#include "engine/matching/TilePlacement.h"
#include "support/WorkerTeam.h"
namespace pixadra {
namespace {

// Cells per thread and run: a run takes under a millisecond, long enough to outweigh waking
// the threads, short enough that few results go stale when tiles run out.
constexpr std::size_t kCellsPerThread = 32;

SubCellColors ColorsOf(const ColorSignature& signature) {
    SubCellColors colors;
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch)
            colors[k * 3 + ch] = static_cast<uint8_t>(signature[k * 4 + ch] & 0xFF);
    return colors;
}

std::vector<MeanColorTree::Tile> TilesUnderLimit(const LoadedTileList& tiles, TileShape shape,
                                                 int32_t useLimit) {
    std::vector<MeanColorTree::Tile> out;
    out.reserve(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr || tile->UseCount >= useLimit) continue;
        out.push_back({ColorsOf(tile->Signatures[ShapeIndex(shape)]), static_cast<int32_t>(i)});
    }
    return out;
}

}  // namespace

PrunedTileMatcher::PrunedTileMatcher(LoadedTileList& tiles, TileShape shape, int32_t useLimit, int threads)
    : tiles_(tiles), useLimit_(useLimit), tree_(TilesUnderLimit(tiles, shape, useLimit)) {
    const int parts = threads > 0 ? threads : WorkerTeam::DefaultParts();
    if (parts > 1) team_ = std::make_unique<WorkerTeam>(parts);
}

PrunedTileMatcher::~PrunedTileMatcher() = default;

MeanColorTree::Best PrunedTileMatcher::Search(const TTile& cell) const {
    return tree_.Nearest(MeanColorTree::MakeQuery(ColorsOf(cell.Signature)));
}

void PrunedTileMatcher::Take(TTile& cell, const MeanColorTree::Best& best) {
    cell.Found = false;
    if (best.index < 0) return;
    TDataBaseTile& tile = *tiles_[static_cast<std::size_t>(best.index)];
    PlaceTileInCell(cell, best.index, tile);
    if (++tile.UseCount >= useLimit_) tree_.Remove(best.index);
}

void PrunedTileMatcher::Match(std::span<TTile* const> cells,
                              const std::function<void(std::size_t)>& matched) {
    if (!team_) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            Take(*cells[i], Search(*cells[i]));
            if (matched) matched(i);
        }
        return;
    }
    const std::size_t parts = static_cast<std::size_t>(team_->Parts());
    std::vector<MeanColorTree::Best> found(parts * kCellsPerThread);
    for (std::size_t start = 0; start < cells.size(); start += found.size()) {
        const std::size_t count = std::min(found.size(), cells.size() - start);
        // Interleaved, so that slow cells spread over the threads.
        team_->Run([&](int part) {
            for (std::size_t j = static_cast<std::size_t>(part); j < count; j += parts)
                found[j] = Search(*cells[start + j]);
        });
        for (std::size_t j = 0; j < count; ++j) {
            MeanColorTree::Best best = found[j];
            // The chosen tile reached the limit earlier in this run: the best is now another.
            if (best.index >= 0 && tiles_[static_cast<std::size_t>(best.index)]->UseCount >= useLimit_)
                best = Search(*cells[start + j]);
            Take(*cells[start + j], best);
            if (matched) matched(start + j);
        }
    }
}

}  // namespace pixadra
