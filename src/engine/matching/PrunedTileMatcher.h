#pragma once
// Matching for many tiles: an exact search that skips the tiles a lower bound proves unable to
// win (see MeanColorTree), so every choice, tie and use count is the plain loop's. With
// several threads it searches a run of cells at once against the use counts before the run and
// takes the results in order; a result whose tile ran out earlier in the run is searched again.
// Since tiles only ever leave the search, any other result is still the best. A minimum
// distance masks, per cell, the tiles its neighbours show; a result that a neighbour earlier in
// the run has taken since is searched again the same way.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "engine/matching/MeanColorTree.h"
#include "engine/matching/NearbyTiles.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/TileShape.h"
namespace pixadra {

class WorkerTeam;

class PrunedTileMatcher {
  public:
    // Organises the signatures for `shape` of the tiles under the use limit (empty entries are
    // never chosen). The list must not change while the matcher lives, apart from the use counts
    // that Match raises. `threads` 0 picks a count from the machine.
    // With the detail metric the tiles' Detail for `shape` counts, and the effect is that of
    // FindBestTileByDetail.
    PrunedTileMatcher(LoadedTileList& tiles, TileShape shape, int32_t useLimit, int threads = 0,
                      TileMetric metric = {});
    ~PrunedTileMatcher();
    PrunedTileMatcher(const PrunedTileMatcher&) = delete;
    PrunedTileMatcher& operator=(const PrunedTileMatcher&) = delete;

    // Same effect as FindBestTile(tiles, cell, useLimit, shape) on each cell in turn; `matched` (if
    // given) is called on this thread with the position of each cell once its tile is counted.
    // With `nearby`, cells[i] is cell number numbers[i] of its grid, the tiles shown near it are
    // masked from its search, and its choice is shown there.
    void Match(std::span<TTile* const> cells, const std::function<void(std::size_t)>& matched = {},
               NearbyTiles* nearby = nullptr, std::span<const int32_t> numbers = {});

  private:
    MeanColorTree::Best Search(const TTile& cell, std::span<const int32_t> excluded) const;
    void Take(TTile& cell, const MeanColorTree::Best& best);

    LoadedTileList& tiles_;
    int32_t useLimit_;
    int parts_;  // threads of the search and of the tree's build
    MeanColorTree tree_;
    std::unique_ptr<WorkerTeam> team_;
};

}  // namespace pixadra
