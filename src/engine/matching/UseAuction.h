#pragma once
// An exact assignment of cells to the uses of tiles by auction, for problems whose pair costs
// all fit in memory. Each use of a tile is an object with a price; a cell bids for the cheapest
// use of the tile that is best for it (cost plus that price) and raises the price by how much
// better it is than the cell's next choice, plus epsilon; the cell it outbids bids again.
// Epsilon shrinks phase by phase down to 1 on costs multiplied by (bidders + 1), which makes the
// final assignment optimal for the whole costs. Uses that nobody needs are taken by stand-in
// bidders at cost 0. A stand-in never takes a tile's required use, and at the end every use has
// a bidder, so the required uses all go to cells without a price of their own. A bid passes over
// one row of costs, or over the few tiles that led at the cell's last pass where they still
// prove themselves best, and the solver looks at the checkpoint every few thousand bids.
#include <cstdint>
#include <functional>
#include <vector>

namespace pixadra {

struct UseAuctionProblem {
    int32_t cells = 0;
    int32_t tiles = 0;
    std::vector<int32_t> costs;     // cells x tiles, row by row; whole costs from 0 below 2^30
    std::vector<int32_t> uses;      // per tile: the most cells it may take
    std::vector<int32_t> required;  // per tile: the cells it must take (at most its uses)
    int32_t cellsWithoutTile = 0;   // cells that stay without tile, at cost 0
};

struct UseAuctionResult {
    std::vector<int32_t> tileOfCell;  // -1: without tile
    int64_t total = 0;                // sum of the assigned pairs' costs
    int64_t bids = 0;
    int phases = 0;
};

// The tiles' uses must be able to take every cell but cellsWithoutTile, and the required uses
// must fit into those cells. `checkpoint` (if given) gets the share of the work done (0..1,
// rising) every few thousand bids and may throw to stop.
UseAuctionResult SolveByUseAuction(const UseAuctionProblem& problem,
                                   const std::function<void(double)>& checkpoint = nullptr);

}  // namespace pixadra
