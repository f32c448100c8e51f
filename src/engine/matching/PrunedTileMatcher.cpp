/*
 * Answers nearest-tile queries from a MeanColorTree built at construction over the tiles still
 * under the use limit. Match visits cells in the order given. With one part it searches and takes
 * each cell in turn. With several parts it searches a batch of cells in parallel against the use
 * counts as they stood before the batch. It then commits the results in order on the calling
 * thread and searches again for any result that has gone stale. Take raises a tile's UseCount and
 * removes it from the tree at the limit, so the tree and the counts stay in step.
 */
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

// Keeps the list position as the tile's number, so the tree's results index straight into tiles_.
// Empty entries and tiles already at the limit are left out.
std::vector<MeanColorTree::Tile> TilesUnderLimit(const LoadedTileList& tiles, TileShape shape,
                                                 int32_t useLimit) {
    std::vector<MeanColorTree::Tile> out;
    out.reserve(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr || tile->UseCount >= useLimit) continue;
        out.push_back(
            {tile->Signatures[ShapeIndex(shape)], static_cast<int32_t>(i), tile->Detail[ShapeIndex(shape)]});
    }
    return out;
}

}  // namespace

PrunedTileMatcher::PrunedTileMatcher(LoadedTileList& tiles, TileShape shape, int32_t useLimit, int threads,
                                     TileMetric metric)
    : tiles_(tiles),
      useLimit_(useLimit),
      parts_(threads > 0 ? threads : WorkerTeam::DefaultParts()),
      tree_(TilesUnderLimit(tiles, shape, useLimit), parts_, metric) {
    // With a single part no team is made, and Match takes its sequential path.
    if (parts_ > 1) team_ = std::make_unique<WorkerTeam>(parts_);
}

PrunedTileMatcher::~PrunedTileMatcher() = default;

MeanColorTree::Best PrunedTileMatcher::Search(const TTile& cell, std::span<const int32_t> excluded) const {
    return tree_.Nearest(MeanColorTree::MakeQuery(SubCellColorsOf(cell.Signature)), excluded);
}

void PrunedTileMatcher::Take(TTile& cell, const MeanColorTree::Best& best) {
    // Cleared first, so a cell for which no tile is left ends without one.
    cell.Found = false;
    if (best.index < 0) return;
    TDataBaseTile& tile = *tiles_[static_cast<std::size_t>(best.index)];
    PlaceTileInCell(cell, best.index, tile);
    // Removing the tile when it reaches the limit keeps the tree equal to the set TilesUnderLimit
    // would build now.
    if (++tile.UseCount >= useLimit_) tree_.Remove(best.index);
}

void PrunedTileMatcher::Match(std::span<TTile* const> cells, const std::function<void(std::size_t)>& matched,
                              NearbyTiles* nearby, std::span<const int32_t> numbers) {
    std::vector<int32_t> excluded;
    // Without `nearby` the mask is empty, so no tile is excluded.
    auto collect = [&](std::size_t i, std::vector<int32_t>& out) {
        if (nearby != nullptr) {
            nearby->Collect(numbers[i], out);
        } else {
            out.clear();
        }
    };
    auto take = [&](std::size_t i, const MeanColorTree::Best& best) {
        Take(*cells[i], best);
        if (nearby != nullptr) nearby->Show(numbers[i], cells[i]->Found ? cells[i]->TileIndex : -1);
        if (matched) matched(i);
    };
    if (!team_) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            collect(i, excluded);
            take(i, Search(*cells[i], excluded));
        }
        return;
    }
    const std::size_t parts = static_cast<std::size_t>(team_->Parts());
    // A batch is parts * 32 cells: with 8 threads, 256 searches run before any is taken.
    std::vector<MeanColorTree::Best> found(parts * kCellsPerThread);
    std::vector<std::vector<int32_t>> partExcluded(parts);
    for (std::size_t start = 0; start < cells.size(); start += found.size()) {
        const std::size_t count = std::min(found.size(), cells.size() - start);
        // Interleaved, so that slow cells spread over the threads.
        team_->Run([&](int part) {
            // Each part has its own mask vector, so the threads never write to a shared one.
            std::vector<int32_t>& mask = partExcluded[static_cast<std::size_t>(part)];
            for (std::size_t j = static_cast<std::size_t>(part); j < count; j += parts) {
                collect(start + j, mask);
                found[j] = Search(*cells[start + j], mask);
            }
        });
        // Only this loop calls Take, so the tree and the use counts never change while the team
        // searches.
        for (std::size_t j = 0; j < count; ++j) {
            MeanColorTree::Best best = found[j];
            if (best.index >= 0) {
                // The chosen tile reached the limit earlier in this run, or a neighbour earlier
                // in the run took it: the best is now another.
                bool stale = tiles_[static_cast<std::size_t>(best.index)]->UseCount >= useLimit_;
                if (nearby != nullptr) {
                    // Collected again because neighbours committed earlier in this batch may have
                    // shown tiles since the parallel collect.
                    collect(start + j, excluded);
                    stale = stale || std::binary_search(excluded.begin(), excluded.end(), best.index);
                }
                // Searches the tree as it stands now. Without `nearby`, `excluded` is never filled
                // on this path and stays empty.
                if (stale) best = Search(*cells[start + j], excluded);
            }
            take(start + j, best);
        }
    }
}

}  // namespace pixadra
