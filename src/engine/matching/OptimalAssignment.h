#pragma once
// The best assignment of tiles to cells: the smallest total distance such that no
// tile passes the use limit, as many cells get a tile as the random order would give
// (min(cells, the uses left under the limit)), and every tile is used at least a given number
// of times as far as the cells allow. Where the uses are scarce and every pair's cost fits in
// memory, an auction over the tiles' uses solves it (UseAuction); otherwise a minimum-cost flow
// with lower and upper bounds solved by LEMON's network simplex on short candidate lists from the
// mean-colour tree, whose dual prices then prove the flow optimal over all tiles, or name the
// tiles to add before solving again.
#include <cstdint>
#include <functional>
#include <span>

#include "engine/matching/DistanceBounds.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/TileShape.h"

namespace pixadra {

struct UseBounds {
    int32_t useLimit = 5;
    int32_t minUses = 0;
};

struct AssignmentOptions {
    int threads = 0;          // for the tree searches; 0: chosen from the machine
    int candidates = 0;       // first list length per cell; 0: chosen from cells and tiles
    bool denseGraph = false;  // every tile in every list from the start (a reference for tests)
    // Called before and after each solve of the flow and after each search for missing pairs,
    // with a share of the work (0..99, never going back); it may throw (Cancelled) to stop the
    // assignment, which then leaves the cells without tiles and the use counts as they were. The
    // auction calls it every few thousand bids; a flow solve itself is not interrupted.
    std::function<void(int percent)> checkpoint = nullptr;
    // The distance to minimise: the signature's, or with `detail` DetailDistance with the tiles'
    // Detail for the shape, as the random order's matching computes them.
    TileMetric metric = {};
};

struct AssignmentResult {
    int64_t totalCost = 0;  // sum of MeanColorTree::CostOf(the assigned cells' distances, metric)
    int32_t minUses = 0;    // the least uses per tile that the cells allowed
    int rounds = 0;         // solves until the prices proved the flow optimal
    std::size_t arcs = 0;   // cell-to-tile arcs of the last solve
};

// Gives the cells (the grid's cells by number, column by column) their tiles as described
// above and raises the tiles' UseCount; tiles already used count against the limit. Costs are
// the exact sums of FindBestTile (FindBestTileByDetail with the detail metric) in the units of
// MeanColorTree::CostOf for the metric, so the total is optimal for those; ties fall the same
// way in every run and with any number of threads. Throws PixadraError when a tile's detail is
// none a tile can have (below 0, above 3 x 255^2 or not a number).
// When the cells cannot give every tile minUses uses, every tile gets at least
// min(minUses, cells with a tile / tiles).
AssignmentResult AssignTilesOptimally(LoadedTileList& tiles, std::span<TTile* const> cells, TileShape shape,
                                      UseBounds bounds, const AssignmentOptions& options = {});

struct GridExtent {
    int columns = 0;
    int rows = 0;
};

// Makes an assignment keep a minimum distance between two uses of one tile. The cells are
// visited in `order`; a cell whose tile a cell visited before it keeps within `minDistance`
// columns and rows gives its tile back. Those cells then, in the same order, take the closest
// tile under the use limit that no cell within the distance shows, a tile still below
// `minUses` first where one is allowed; a cell that none is allowed stays without tile.
// "Closest" is by `metric`, as the assignment's.
void RepairMinimumDistance(LoadedTileList& tiles, std::span<TTile* const> cells,
                           std::span<const int32_t> order, GridExtent grid, TileShape shape, UseBounds bounds,
                           int32_t minDistance, TileMetric metric = {});

}  // namespace pixadra
