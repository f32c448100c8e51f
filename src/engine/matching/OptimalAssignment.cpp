// The flow network, per solve:
//
//   cell --(capacity 1, cost of the pair)--> tile      for the tiles in the cell's list
//   cell --(capacity 1, kHubCost)--> hub --(the tile's uses left)--> tile
//   cell --(capacity 1, cost 0)--> empty --(exactly cells - assigned)--> sink
//   tile --(at least its minimum, at most its uses left)--> sink
//
// Every cell supplies one unit, the sink takes them all. The hub keeps the short lists
// feasible: any cell can reach any tile through it, at a cost above every real pair. At an
// optimum over all pairs no unit goes through the hub (a cell that used it would do better on
// its own arc to the same tile), so once the prices show that no pair outside the lists could
// lower the total, the hub is empty and the flow is the optimal assignment.
//
// Prices: LEMON's potentials pi make every arc's reduced cost c + pi(from) - pi(to) at least 0
// where its flow can still grow. A pair (i, j) outside the lists carries no flow, so the flow is
// optimal over all pairs when c(i, j) + pi(i) - pi(j) >= 0 for all of them, that is when
// c(i, j) + price(j) >= bound(i) with price(j) = top - pi(j) >= 0 and bound(i) = top - pi(i),
// top being the highest tile potential. The mean-colour tree finds, per cell, the tiles whose
// cost plus price lies below its bound; they join the lists and the flow is solved again.
#include "engine/matching/OptimalAssignment.h"

#include <lemon/network_simplex.h>
#include <lemon/smart_graph.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/matching/DetailDistance.h"
#include "engine/matching/MatchingKernel.h"
#include "engine/matching/MeanColorTree.h"
#include "engine/matching/NearbyTiles.h"
#include "engine/matching/PairCosts.h"
#include "engine/matching/TilePlacement.h"
#include "engine/matching/UseAuction.h"
#include "support/Errors.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

constexpr int64_t kPriceCap = int64_t{1} << 62;  // far above every cost; prices beyond it change nothing
constexpr int kAddedPerRound = 16;               // pairs a cell adds per solve
constexpr int kTileAddsPerRound = 4;             // pairs a tile adds per solve
// The assignment reports up to this share; placing ends it.
constexpr int kReportedShare = 99;
// The auction bids for the uses no cell needs with at most this many stand-ins per cell.
constexpr int64_t kMostStandInsPerCell = 16;
// The auction's pair costs: 192 MiB at most.
constexpr std::size_t kMostAuctionPairs = std::size_t{48} << 20;
// A cell also adds the pairs that miss its bound by less than the mean cost of an assigned
// pair divided by this: the next solve moves the prices a little, and those pairs would be
// the next round's missing ones. It takes 10,000 cells from 2,000 tiles from four or five
// solves to two.
constexpr int64_t kMarginShare = 8;

int64_t HubCost() {
    return MeanColorTree::CostOf(16.0 * std::sqrt(195075.0)) + 1;
}

// The detail metric: the 48 squared differences reach at most 48 x 255^2, a detail (a mean of
// three squared 8-bit differences) at most 3 x 255^2.
constexpr double kLargestSquares = 48.0 * 255 * 255;
constexpr float kLargestDetail = 3.0f * 255 * 255;
// The hub's cost times the cells stays below this, so no total or potential path of the flow
// comes near the 64 bits (the solver's own artificial costs take 2^62).
constexpr int64_t kTotalCostCeiling = int64_t{1} << 59;

// The cost of a pair under the detail metric from its squared differences, exactly as
// DetailDistance and the tree compute the distance.
int64_t DetailPairCost(int64_t squares, float detail, TileMetric metric) {
    return MeanColorTree::CostOf(static_cast<double>(squares) + metric.weight * static_cast<double>(detail),
                                 metric);
}

struct Candidate {
    int32_t tile;  // tile node
    int64_t cost;
};

struct Problem {
    std::vector<int32_t> tileIndex;  // per tile node: its index in the loaded tiles
    std::vector<int32_t> lower;      // per tile node
    std::vector<int32_t> upper;
    int64_t assigned = 0;  // cells that get a tile
    int32_t minUses = 0;
    int64_t hubCost = HubCost();  // above every pair's cost under the metric
};

struct Solution {
    std::vector<int32_t> tileOfCell;  // tile node, -1 without tile, -2 through the hub
    std::vector<int64_t> cellPotential;
    std::vector<int64_t> tilePotential;
    int64_t total = 0;
    bool hubUsed = false;
};

// The largest minimum up to `wanted` whose uses fit into the cells that get a tile.
int32_t FeasibleMinUses(const LoadedTileList& tiles, const Problem& problem, int32_t wanted) {
    auto need = [&](int32_t uses) {
        int64_t sum = 0;
        for (std::size_t t = 0; t < problem.tileIndex.size(); ++t) {
            const int32_t used = tiles[static_cast<std::size_t>(problem.tileIndex[t])]->UseCount;
            sum += std::clamp<int64_t>(int64_t{uses} - used, 0, problem.upper[t]);
        }
        return sum;
    };
    int32_t low = 0, high = std::max(0, wanted);
    while (low < high) {
        const int32_t middle = low + (high - low + 1) / 2;
        if (need(middle) <= problem.assigned) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

Solution Solve(const Problem& problem, const std::vector<std::vector<Candidate>>& lists) {
    using Graph = lemon::SmartDigraph;
    const int32_t cells = static_cast<int32_t>(lists.size());
    const int32_t tiles = static_cast<int32_t>(problem.tileIndex.size());

    // Only the tiles that some list names or that must be used get a node of their own; the
    // others can only be reached through the hub and differ in nothing else, so they share
    // the rest node, whose bounds are their sums.
    std::vector<int32_t> nodeOfTile(static_cast<std::size_t>(tiles), -1);
    for (const auto& list : lists)
        for (const Candidate& candidate : list) nodeOfTile[static_cast<std::size_t>(candidate.tile)] = 0;
    std::vector<int32_t> ownNodes;  // tile by tile node
    int64_t restUses = 0;
    for (int32_t t = 0; t < tiles; ++t) {
        const std::size_t i = static_cast<std::size_t>(t);
        if (nodeOfTile[i] == 0 || problem.lower[i] > 0) {
            nodeOfTile[i] = cells + static_cast<int32_t>(ownNodes.size());
            ownNodes.push_back(t);
        } else {
            nodeOfTile[i] = -1;
            restUses += problem.upper[i];
        }
    }
    const int32_t restUpper = static_cast<int32_t>(std::min<int64_t>(restUses, cells));  // no more can flow
    const int32_t hub = cells + static_cast<int32_t>(ownNodes.size()), rest = hub + 1, empty = hub + 2,
                  sink = hub + 3;
    const bool someEmpty = problem.assigned < cells;

    struct ArcSpec {
        int32_t from, to, lower, upper;
        int64_t cost;
    };
    std::vector<ArcSpec> arcs;
    std::size_t pairs = 0;
    for (const auto& list : lists) pairs += list.size();
    arcs.reserve(pairs + 2 * static_cast<std::size_t>(cells) + 2 * ownNodes.size() + 3);
    for (int32_t c = 0; c < cells; ++c)
        for (const Candidate& candidate : lists[static_cast<std::size_t>(c)])
            arcs.push_back({c, nodeOfTile[static_cast<std::size_t>(candidate.tile)], 0, 1, candidate.cost});
    const int64_t hubCost = problem.hubCost;
    for (int32_t c = 0; c < cells; ++c) arcs.push_back({c, hub, 0, 1, hubCost});
    for (const int32_t t : ownNodes)
        arcs.push_back(
            {hub, nodeOfTile[static_cast<std::size_t>(t)], 0, problem.upper[static_cast<std::size_t>(t)], 0});
    for (const int32_t t : ownNodes)
        arcs.push_back({nodeOfTile[static_cast<std::size_t>(t)], sink,
                        problem.lower[static_cast<std::size_t>(t)],
                        problem.upper[static_cast<std::size_t>(t)], 0});
    const std::size_t restArc = arcs.size();
    arcs.push_back({hub, rest, 0, restUpper, 0});
    arcs.push_back({rest, sink, 0, restUpper, 0});
    if (someEmpty) {
        for (int32_t c = 0; c < cells; ++c) arcs.push_back({c, empty, 0, 1, 0});
        const int32_t left = static_cast<int32_t>(cells - problem.assigned);
        arcs.push_back({empty, sink, left, left, 0});
    }

    Graph graph;
    graph.reserveNode(sink + 1);
    graph.reserveArc(static_cast<int>(arcs.size()));
    for (int32_t node = 0; node <= sink; ++node) graph.addNode();
    for (const ArcSpec& arc : arcs) graph.addArc(graph.nodeFromId(arc.from), graph.nodeFromId(arc.to));
    Graph::ArcMap<int32_t> lower(graph), upper(graph);
    Graph::ArcMap<int64_t> cost(graph);
    for (std::size_t id = 0; id < arcs.size(); ++id) {
        const Graph::Arc arc = graph.arcFromId(static_cast<int>(id));
        lower[arc] = arcs[id].lower;
        upper[arc] = arcs[id].upper;
        cost[arc] = arcs[id].cost;
    }
    Graph::NodeMap<int32_t> supply(graph, 0);
    for (int32_t c = 0; c < cells; ++c) supply[graph.nodeFromId(c)] = 1;
    supply[graph.nodeFromId(sink)] = -cells;

    using Solver = lemon::NetworkSimplex<Graph, int32_t, int64_t>;
    Solver simplex(graph);
    simplex.lowerMap(lower).upperMap(upper).costMap(cost).supplyMap(supply);
    // The hub makes every bound reachable, so anything but an optimum is a fault here.
    // The altering candidate list takes about two thirds of the time of the default block search here.
    if (simplex.run(Solver::ALTERING_LIST) != Solver::OPTIMAL)
        throw std::logic_error("the assignment's flow network has no optimal flow");

    Solution solution;
    solution.tileOfCell.assign(static_cast<std::size_t>(cells), -1);
    for (std::size_t id = 0, c = 0; c < lists.size(); ++c)
        for (const Candidate& candidate : lists[c]) {
            if (simplex.flow(graph.arcFromId(static_cast<int>(id++))) == 0) continue;
            solution.tileOfCell[c] = candidate.tile;
            solution.total += candidate.cost;
        }
    for (int32_t c = 0; c < cells; ++c) {
        if (simplex.flow(graph.arcFromId(static_cast<int>(pairs) + c)) == 0) continue;
        solution.tileOfCell[static_cast<std::size_t>(c)] = -2;
        solution.hubUsed = true;
    }
    solution.cellPotential.resize(static_cast<std::size_t>(cells));
    for (int32_t c = 0; c < cells; ++c)
        solution.cellPotential[static_cast<std::size_t>(c)] = simplex.potential(graph.nodeFromId(c));
    // A tile of the rest carries no flow while the hub carries none, and then the sink's
    // potential is a valid one for it (hub >= rest >= sink): the lowest, so the fewest pairs
    // look missing.
    const bool restIdle = simplex.flow(graph.arcFromId(static_cast<int>(restArc))) == 0;
    const int64_t restPotential = simplex.potential(graph.nodeFromId(restIdle ? sink : rest));
    solution.tilePotential.resize(static_cast<std::size_t>(tiles));
    for (int32_t t = 0; t < tiles; ++t) {
        const int32_t node = nodeOfTile[static_cast<std::size_t>(t)];
        solution.tilePotential[static_cast<std::size_t>(t)] =
            node < 0 ? restPotential : simplex.potential(graph.nodeFromId(node));
    }
    return solution;
}

int64_t Capped(__int128 value) {
    return static_cast<int64_t>(std::clamp<__int128>(value, -kPriceCap, kPriceCap));
}

bool Listed(const std::vector<Candidate>& list, int32_t tile) {
    return std::any_of(list.begin(), list.end(), [tile](const Candidate& c) { return c.tile == tile; });
}

// Runs job(first, end) over the cells in one range per part.
void ForCellRanges(WorkerTeam& team, std::size_t cells,
                   const std::function<void(std::size_t, std::size_t)>& job) {
    const std::size_t parts = static_cast<std::size_t>(team.Parts());
    team.Run([&](int part) {
        const std::size_t p = static_cast<std::size_t>(part);
        job(cells * p / parts, cells * (p + 1) / parts);
    });
}

// Gives each cell the tile of its node (none below 0) and counts the use.
void Place(LoadedTileList& tiles, const Problem& problem, std::span<TTile* const> cells,
           const std::vector<int32_t>& tileOfCell) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
        const int32_t node = tileOfCell[c];
        if (node < 0) continue;
        const int32_t index = problem.tileIndex[static_cast<std::size_t>(node)];
        TDataBaseTile& tile = *tiles[static_cast<std::size_t>(index)];
        PlaceTileInCell(*cells[c], index, tile);
        ++tile.UseCount;
    }
}

// The auction holds every pair's cost, and it bids for each use no cell needs with a stand-in:
// it takes the problems whose pairs fit in kMostAuctionPairs and whose uses are at most
// kMostStandInsPerCell + 1 times the cells (on photographs the flow's short lists grow round
// after round up to far more uses than that: 136 s against 10 s at three times the cells). Past
// that, most cells keep their nearest tiles, which the lists settle in a few rounds.
bool SuitsTheAuction(const Problem& problem, std::size_t cells, const AssignmentOptions& options) {
    // It holds the pair costs in 31 bits; the hub's cost lies above every pair's.
    if (options.denseGraph || options.candidates > 0 || problem.hubCost > std::numeric_limits<int32_t>::max())
        return false;
    const std::size_t tiles = problem.tileIndex.size();
    if (cells * tiles > kMostAuctionPairs) return false;
    int64_t uses = 0;
    for (const int32_t upper : problem.upper) uses += std::min<int64_t>(upper, static_cast<int64_t>(cells));
    return uses <= (kMostStandInsPerCell + 1) * static_cast<int64_t>(cells) + static_cast<int64_t>(tiles);
}

struct AuctionSolution {
    std::vector<int32_t> tileOfCell;  // tile node, -1 without tile
    int64_t total = 0;
};

AuctionSolution SolveByAuction(const LoadedTileList& tiles, const Problem& problem,
                               std::span<TTile* const> cells, TileShape shape, TileMetric metric,
                               WorkerTeam& team, const std::function<void(int percent)>& checkpoint) {
    UseAuctionProblem auction;
    auction.cells = static_cast<int32_t>(cells.size());
    auction.tiles = static_cast<int32_t>(problem.tileIndex.size());
    // The costs take a few per cent of the time, the bids the rest.
    auction.costs = PairCosts(tiles, problem.tileIndex, cells, shape, metric, team, [&] {
        if (checkpoint) checkpoint(0);
    });
    auction.uses = problem.upper;
    auction.required = problem.lower;
    auction.cellsWithoutTile = static_cast<int32_t>(static_cast<int64_t>(cells.size()) - problem.assigned);
    std::function<void(double)> share;
    if (checkpoint)
        share = [&](double done) {
            checkpoint(std::clamp(static_cast<int>(done * kReportedShare), 0, kReportedShare));
        };
    const UseAuctionResult result = SolveByUseAuction(auction, share);
    return {result.tileOfCell, result.total};
}

}  // namespace

AssignmentResult AssignTilesOptimally(LoadedTileList& tiles, std::span<TTile* const> cells, TileShape shape,
                                      UseBounds bounds, const AssignmentOptions& options) {
    AssignmentResult result;
    for (TTile* cell : cells) cell->Found = false;

    const TileMetric metric = options.metric;
    Problem problem;
    std::vector<MeanColorTree::Tile> treeTiles;
    std::vector<int32_t> nodeOfIndex(tiles.size(), -1);
    int64_t uses = 0;
    float largestDetail = 0.0f;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr || tile->UseCount >= bounds.useLimit) continue;
        nodeOfIndex[i] = static_cast<int32_t>(problem.tileIndex.size());
        problem.tileIndex.push_back(static_cast<int32_t>(i));
        problem.upper.push_back(bounds.useLimit - tile->UseCount);
        uses += problem.upper.back();
        const float detail = metric.detail ? tile->Detail[ShapeIndex(shape)] : 0.0f;
        // A cost below 0 would break the pricing, one beyond every bound the hub.
        if (!(detail >= 0.0f && detail <= kLargestDetail))
            throw PixadraError("Tile " + std::to_string(i) + " has a detail of " + std::to_string(detail) +
                               ", which no tile can have; its database's detail file is damaged");
        largestDetail = std::max(largestDetail, detail);
        treeTiles.push_back(
            {SubCellColorsOf(tile->Signatures[ShapeIndex(shape)]), static_cast<int32_t>(i), detail});
    }
    const std::size_t tileCount = problem.tileIndex.size();
    if (cells.empty() || tileCount == 0) return result;
    if (metric.detail) {
        const double largest = kLargestSquares + metric.weight * static_cast<double>(largestDetail);
        if (!(metric.weight >= 0.0 &&
              largest * MeanColorTree::kDetailCostScale <
                  static_cast<double>(kTotalCostCeiling / static_cast<int64_t>(cells.size()))))
            throw PixadraError("A detail weight of " + std::to_string(metric.weight) +
                               " is too large for the best assignment of " + std::to_string(cells.size()) +
                               " cells");
        problem.hubCost = MeanColorTree::CostOf(largest, metric) + 1;
    }
    problem.assigned = std::min<int64_t>(static_cast<int64_t>(cells.size()), uses);
    problem.minUses = FeasibleMinUses(tiles, problem, bounds.minUses);
    for (std::size_t t = 0; t < tileCount; ++t) {
        const int32_t used = tiles[static_cast<std::size_t>(problem.tileIndex[t])]->UseCount;
        problem.lower.push_back(std::clamp(problem.minUses - used, 0, problem.upper[t]));
    }
    result.minUses = problem.minUses;

    const int parts = options.threads > 0 ? options.threads : WorkerTeam::DefaultParts();
    if (SuitsTheAuction(problem, cells.size(), options)) {
        WorkerTeam team(parts);
        const AuctionSolution solution =
            SolveByAuction(tiles, problem, cells, shape, metric, team, options.checkpoint);
        Place(tiles, problem, cells, solution.tileOfCell);
        result.totalCost = solution.total;
        result.rounds = 1;
        result.arcs = cells.size() * tileCount;
        return result;
    }
    MeanColorTree tree(treeTiles, parts, metric);
    std::vector<MeanColorTree::Query> queries(cells.size());
    for (std::size_t c = 0; c < cells.size(); ++c)
        queries[c] = MeanColorTree::MakeQuery(SubCellColorsOf(cells[c]->Signature));
    WorkerTeam team(parts);

    // First lists: the nearest tiles of each cell, a few more where the uses run short.
    const int64_t slack = uses / std::max<int64_t>(1, problem.assigned);
    const int first = options.denseGraph       ? static_cast<int>(tileCount)
                      : options.candidates > 0 ? options.candidates
                                               : static_cast<int>(std::clamp<int64_t>(10 - 2 * slack, 4, 8));
    std::vector<std::vector<Candidate>> lists(cells.size());
    ForCellRanges(team, cells.size(), [&](std::size_t begin, std::size_t end) {
        std::vector<MeanColorTree::Priced> found;
        for (std::size_t c = begin; c < end; ++c) {
            tree.Cheapest(queries[c], first, std::numeric_limits<int64_t>::max(), found);
            for (const auto& f : found)
                lists[c].push_back({nodeOfIndex[static_cast<std::size_t>(f.index)], f.cost});
        }
    });

    // Where uses are scarce or asked for, a tile far from every cell would be reached only
    // through the hub, a few pairs a round. So each tile also lists its nearest cells, and after
    // each solve the tiles look for the cells whose pairs the prices say are missing, as the
    // cells look for tiles. With the detail metric the cells' tree measures the squared
    // differences alone (a cell has no detail); the tile's own detail is added to what it finds.
    std::unique_ptr<MeanColorTree> cellTree;
    if (!options.denseGraph && (slack < 2 || problem.minUses > 0)) {
        std::vector<MeanColorTree::Tile> cellItems(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c)
            cellItems[c] = {SubCellColorsOf(cells[c]->Signature), static_cast<int32_t>(c)};
        cellTree = std::make_unique<MeanColorTree>(cellItems, 1, metric);
    }
    std::vector<std::vector<Candidate>> cellsOfTile(tileCount);
    // Each tile's `count` cheapest cells below its bound (or all tiles' nearest when the bounds are
    // empty) that are not yet listed, into cellsOfTile; false when there is none.
    auto tilesLookForCells = [&](int count, const std::vector<int64_t>& tileBounds) {
        ForCellRanges(team, tileCount, [&](std::size_t begin, std::size_t end) {
            std::vector<MeanColorTree::Priced> found;
            for (std::size_t t = begin; t < end; ++t) {
                cellsOfTile[t].clear();
                const int64_t bound =
                    tileBounds.empty() ? std::numeric_limits<int64_t>::max() : tileBounds[t];
                if (bound <= 0) continue;
                // Less the tile's own detail, which CostOf rounds apart from the sum by at most 1.
                const int64_t limit =
                    !metric.detail || tileBounds.empty()
                        ? bound
                        : bound - MeanColorTree::CostOf(metric.weight * treeTiles[t].detail, metric) + 1;
                cellTree->Cheapest(MeanColorTree::MakeQuery(treeTiles[t].colors), count, limit, found);
                for (const auto& f : found) {
                    if (Listed(lists[static_cast<std::size_t>(f.index)], static_cast<int32_t>(t))) continue;
                    const int64_t cost =
                        metric.detail
                            ? DetailPairCost(f.cost / static_cast<int64_t>(MeanColorTree::kDetailCostScale),
                                             treeTiles[t].detail, metric)
                            : f.cost;
                    cellsOfTile[t].push_back({f.index, cost});
                }
            }
        });
        bool grew = false;
        for (std::size_t t = 0; t < tileCount; ++t)
            for (const Candidate& cell : cellsOfTile[t]) {
                std::vector<Candidate>& list = lists[static_cast<std::size_t>(cell.tile)];
                if (Listed(list, static_cast<int32_t>(t))) continue;
                list.push_back({static_cast<int32_t>(t), cell.cost});
                grew = true;
            }
        return grew;
    };
    if (cellTree) tilesLookForCells(std::clamp(2 * bounds.useLimit, 4, 16), {});

    std::vector<int64_t> prices(tiles.size(), 0);
    std::vector<std::vector<Candidate>> added(cells.size());
    std::vector<uint8_t> missing(cells.size());  // a pair below the cell's bound is not listed
    Solution solution;
    // The rounds are not known beforehand: each takes half of the share still left.
    int reported = 0;
    auto checkpoint = [&](bool roundEnds) {
        if (!options.checkpoint) return;
        if (roundEnds) reported += std::max(1, (kReportedShare - reported) / 2);
        options.checkpoint(std::min(reported, kReportedShare));
    };
    for (;;) {
        ++result.rounds;
        result.arcs = 0;
        for (const auto& list : lists) result.arcs += list.size();
        checkpoint(false);
        solution = Solve(problem, lists);
        checkpoint(false);
        const int64_t top = *std::max_element(solution.tilePotential.begin(), solution.tilePotential.end());
        for (std::size_t t = 0; t < tileCount; ++t)
            prices[static_cast<std::size_t>(problem.tileIndex[t])] =
                std::max<int64_t>(0, Capped(__int128{top} - solution.tilePotential[t]));
        tree.SetPrices(prices);
        const int64_t margin = solution.total / std::max<int64_t>(1, problem.assigned) / kMarginShare;
        ForCellRanges(team, cells.size(), [&](std::size_t begin, std::size_t end) {
            std::vector<MeanColorTree::Priced> found;
            for (std::size_t c = begin; c < end; ++c) {
                added[c].clear();
                missing[c] = false;
                const int64_t bound = Capped(__int128{top} - solution.cellPotential[c]);
                if (bound <= 0) continue;
                tree.Cheapest(queries[c], kAddedPerRound + 1, bound + margin, found);
                for (const auto& f : found) {
                    const int32_t node = nodeOfIndex[static_cast<std::size_t>(f.index)];
                    if (Listed(lists[c], node) || added[c].size() >= std::size_t{kAddedPerRound}) continue;
                    added[c].push_back({node, f.cost});
                    missing[c] = missing[c] || f.value < bound;
                }
            }
        });
        bool grew = false;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            grew = grew || missing[c] != 0;
            lists[c].insert(lists[c].end(), added[c].begin(), added[c].end());
        }
        if (cellTree) {
            const int64_t lowest =
                *std::min_element(solution.cellPotential.begin(), solution.cellPotential.end());
            std::vector<int64_t> cellPrices(cells.size()), tileBounds(tileCount);
            for (std::size_t c = 0; c < cells.size(); ++c)
                cellPrices[c] = std::max<int64_t>(0, Capped(__int128{solution.cellPotential[c]} - lowest));
            for (std::size_t t = 0; t < tileCount; ++t)
                tileBounds[t] = Capped(__int128{solution.tilePotential[t]} - lowest);
            cellTree->SetPrices(cellPrices);
            grew = tilesLookForCells(kTileAddsPerRound, tileBounds) || grew;
        }
        checkpoint(true);
        if (grew) continue;
        if (!solution.hubUsed) break;
        // Prices capped far out can hide a pair while the hub still carries a unit: such
        // cells take their next nearest tiles instead.
        tree.SetPrices({});
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (solution.tileOfCell[c] != -2) continue;
            std::vector<MeanColorTree::Priced> found;
            tree.Cheapest(queries[c], static_cast<int>(lists[c].size()) + first,
                          std::numeric_limits<int64_t>::max(), found);
            for (const auto& f : found) {
                const int32_t node = nodeOfIndex[static_cast<std::size_t>(f.index)];
                if (!Listed(lists[c], node)) lists[c].push_back({node, f.cost});
            }
        }
    }

    result.totalCost = solution.total;
    Place(tiles, problem, cells, solution.tileOfCell);
    return result;
}

void RepairMinimumDistance(LoadedTileList& tiles, std::span<TTile* const> cells,
                           std::span<const int32_t> order, GridExtent grid, TileShape shape, UseBounds bounds,
                           int32_t minDistance, TileMetric metric) {
    if (minDistance <= 0 || order.empty()) return;
    NearbyTiles nearby(grid.columns, grid.rows, minDistance);
    std::vector<int32_t> excluded;
    std::vector<int32_t> released;
    for (int32_t number : order) {
        TTile& cell = *cells[static_cast<std::size_t>(number)];
        if (!cell.Found) continue;
        nearby.Collect(number, excluded);
        if (std::binary_search(excluded.begin(), excluded.end(), cell.TileIndex)) {
            --tiles[static_cast<std::size_t>(cell.TileIndex)]->UseCount;
            cell.Found = false;
            released.push_back(number);
        } else {
            nearby.Show(number, cell.TileIndex);
        }
    }
    if (released.empty()) return;

    std::vector<int32_t> needy;  // tiles below the minimum, ascending
    for (std::size_t i = 0; i < tiles.size(); ++i)
        if (tiles[i] && tiles[i]->UseCount < std::min(bounds.minUses, bounds.useLimit))
            needy.push_back(static_cast<int32_t>(i));
    // The signature's scan, or for the detail metric a tree of the tiles under the limit from
    // which a tile leaves when it reaches the limit; both choose as the plain loops do.
    std::optional<FastTileMatcher> matcher;
    std::optional<MeanColorTree> detailTree;
    if (metric.detail) {
        std::vector<MeanColorTree::Tile> under;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] && tiles[i]->UseCount < bounds.useLimit)
                under.push_back({SubCellColorsOf(tiles[i]->Signatures[ShapeIndex(shape)]),
                                 static_cast<int32_t>(i), tiles[i]->Detail[ShapeIndex(shape)]});
        detailTree.emplace(under, 1, metric);
    } else {
        matcher.emplace(tiles, shape, bounds.useLimit, 1);
    }
    auto place = [&](TTile& cell, int32_t index) {
        TDataBaseTile& tile = *tiles[static_cast<std::size_t>(index)];
        PlaceTileInCell(cell, index, tile);
        if (++tile.UseCount >= bounds.useLimit) detailTree->Remove(index);
    };
    for (int32_t number : released) {
        TTile& cell = *cells[static_cast<std::size_t>(number)];
        nearby.Collect(number, excluded);
        // The closest needy tile that is allowed here, as FindBestTile (or FindBestTileByDetail)
        // would rank it.
        double best = metric.detail ? std::numeric_limits<double>::infinity() : 10000.0;
        int32_t chosen = -1;
        const SubCellColors colors = SubCellColorsOf(cell.Signature);
        for (int32_t index : needy) {
            if (std::binary_search(excluded.begin(), excluded.end(), index)) continue;
            const TDataBaseTile& candidate = *tiles[static_cast<std::size_t>(index)];
            double sum = 0.0;
            if (metric.detail) {
                sum = DetailDistance(candidate.Signatures[ShapeIndex(shape)],
                                     candidate.Detail[ShapeIndex(shape)], cell.Signature, metric.weight);
            } else {
                const SubCellColors tile = SubCellColorsOf(candidate.Signatures[ShapeIndex(shape)]);
                for (int k = 0; k < 16; ++k) {
                    const int dr = tile[k * 3] - colors[k * 3], dg = tile[k * 3 + 1] - colors[k * 3 + 1],
                              db = tile[k * 3 + 2] - colors[k * 3 + 2];
                    sum += std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
                }
            }
            if (sum < best) {
                best = sum;
                chosen = index;
            }
        }
        if (chosen >= 0) {
            if (matcher) {
                TDataBaseTile& tile = *tiles[static_cast<std::size_t>(chosen)];
                PlaceTileInCell(cell, chosen, tile);
                ++tile.UseCount;
                matcher->Refresh(chosen);
            } else {
                place(cell, chosen);
            }
            if (tiles[static_cast<std::size_t>(chosen)]->UseCount >= bounds.minUses)
                needy.erase(std::find(needy.begin(), needy.end(), chosen));
        } else if (matcher) {
            matcher->Match(cell, excluded);
        } else {
            cell.Found = false;
            const MeanColorTree::Best found = detailTree->Nearest(MeanColorTree::MakeQuery(colors), excluded);
            if (found.index >= 0) place(cell, found.index);
        }
        nearby.Show(number, cell.Found ? cell.TileIndex : -1);
    }
}

}  // namespace pixadra
