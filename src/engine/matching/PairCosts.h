#pragma once
// The whole cost of every cell-tile pair at once, for solvers that look at all of them: the
// sum of the 16 sub-cell colour distances added in the plain loop's order, or with the detail
// metric the exact squares plus the weighted detail as DetailDistance adds them, as
// MeanColorTree::CostOf. The tiles' colours lie plane by plane, so the distances of one cell to
// a run of tiles are worked out side by side. The caller makes sure every cost fits 31 bits.
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/matching/DistanceBounds.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/TileShape.h"

namespace pixadra {

class WorkerTeam;

// Row by row: costs[cell * tiles + t] for the tiles `tileIndex` of `tiles`. `between` (if given)
// is called on this thread after each step of a few million pairs and may throw to stop.
std::vector<int32_t> PairCosts(const LoadedTileList& tiles, std::span<const int32_t> tileIndex,
                               std::span<TTile* const> cells, TileShape shape, TileMetric metric,
                               WorkerTeam& team, const std::function<void()>& between = nullptr);

}  // namespace pixadra
