// The best assignment against references: every assignment tried on tiny cases, and the flow on
// the dense graph (every tile in every cell's list) on small random and tie-heavy ones; the use
// bounds, the number of cells with a tile, the same result on any number of threads, and the
// repair that adds a minimum distance; each by the signature distance and by the detail distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/NaturalSignature.h"
#include "common/TestSupport.h"
#include "engine/MatchingFixtures.h"
#include "engine/likeness/LikenessReport.h"
#include "engine/matching/DetailDistance.h"
#include "engine/matching/MatchingOrder.h"
#include "engine/matching/MeanColorTree.h"
#include "engine/matching/OptimalAssignment.h"
#include "engine/matching/TileMatching.h"
#include "engine/matching/TilePlacement.h"
#include "support/Errors.h"

namespace pixadra {
namespace {

using testing::LoadTiles;
using testing::MakeGrid;
using testing::NaturalSignature;
using testing::PaletteSignature;
using testing::TileEntry;

// Every tile is loaded at this shape, and every helper below reads the signature and detail at its
// index, so the solver and the hand checks compare the same slot.
constexpr TileShape kShape = TileShape::Square;

// One test's input: the cells' signatures, the tiles' signatures, and one detail for each tile, in
// the same order as the tiles.
struct Case {
    std::vector<ColorSignature> cells;
    std::vector<TileEntry> tiles;
    std::vector<float> details;  // by tile, for the detail distance
};

// Every draw comes from one generator seeded by `seed`, in a fixed order: palette, cells, tiles,
// details. The same arguments always give the same case, but changing one count shifts every draw
// after it. With `colours` above 0, each signature is built from that small palette, so many pairs
// are equally far apart and ties abound. With 0, natural signatures are drawn.
Case RandomCase(int cells, int tiles, int colours, uint32_t seed) {
    std::mt19937 rng(seed);
    Case data;
    std::vector<uint32_t> palette;
    // The mask keeps the low 24 bits of each draw, one RGB colour.
    for (int i = 0; i < colours; ++i) palette.push_back(rng() & 0xFFFFFF);
    auto make = [&] { return colours > 0 ? PaletteSignature(rng, palette) : NaturalSignature(rng); };
    for (int i = 0; i < cells; ++i) data.cells.push_back(make());
    for (int i = 0; i < tiles; ++i) data.tiles.push_back(make());
    // Many calm tiles and many of one detail, so that ties remain; the others spread over the
    // range photographs give.
    for (int i = 0; i < tiles; ++i) {
        // A quarter of the tiles get detail 0, a quarter get 12, and the rest get rng() % 400000 /
        // 97, which runs from 0 up to about 4123.7 (399999 / 97).
        const uint32_t kind = rng() % 4;
        data.details.push_back(kind == 0   ? 0.0f
                               : kind == 1 ? 12.0f
                                           : static_cast<float>(rng() % 400000) / 97.0f);
    }
    // The case is returned by value, so each Loaded built from it owns its own session and grid.
    return data;
}

// A metric paired with a label for the failure messages.
struct NamedMetric {
    const char* name;
    TileMetric metric;
};
// The signature's distance, and the detail distance at the weight the render uses and at one
// whose products are no round numbers.
const NamedMetric kMetrics[] = {
    {"signature", {}}, {"detail", {true, kDetailWeight}}, {"detail weight 0.37", {true, 0.37}}};

// The distance of a pair as the plain loops compute it.
double PairDistance(const TTile& cell, const TDataBaseTile& tile, TileMetric metric) {
    // The tile's signature at the square shape's index, the same one LoadTiles filled.
    const PackedSignature& signature = tile.Signatures[ShapeIndex(kShape)];
    // The detail metric is left to DetailDistance, with the tile's detail and the metric's weight.
    // Otherwise the distance is the sum of ColorDistance over the 4 x 4 sub-cells.
    if (metric.detail)
        return DetailDistance(signature, tile.Detail[ShapeIndex(kShape)], cell.Signature, metric.weight);
    double sum = 0.0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            sum += ColorDistance(SignatureColor(signature, c, r), SignatureColor(cell.Signature, c, r));
    return sum;
}

// The cost goes through MeanColorTree::CostOf, the same conversion the solver uses. Totals summed
// here can then be compared exactly with result.totalCost.
int64_t PairCost(const TTile& cell, const TDataBaseTile& tile, TileMetric metric) {
    return MeanColorTree::CostOf(PairDistance(cell, tile, metric), metric);
}

// A session with the case's tiles, the case's cells in a columns x 1 grid, and the grid's cells
// by number.
struct Loaded {
    // Each Loaded has its own session, so every run starts with zero uses and no cell found.
    testing::TestSession session;
    CellGrid grid;
    std::vector<TTile*> cells;
    // With the default of one row, the grid is one column per cell. Cells are gathered column by
    // column, so cell number n is column n / rows, row n % rows. RepairByHand relies on that
    // layout. Details are written only into tile slots the session holds.
    Loaded(const Case& data, int rows = 1) {
        grid = MakeGrid(static_cast<int>(data.cells.size()) / rows, rows, data.cells);
        LoadTiles(session, data.tiles, kShape);
        for (std::size_t t = 0; t < data.details.size(); ++t)
            if (session.tiles[t]) session.tiles[t]->Detail[ShapeIndex(kShape)] = data.details[t];
        for (auto& column : grid)
            for (TTile& cell : column) cells.push_back(&cell);
    }
    // One entry per cell in cell order: the tile index, or -1 for a cell without a tile. This lets
    // two runs be compared cell by cell.
    std::vector<int32_t> Choices() const {
        std::vector<int32_t> out;
        for (const TTile* cell : cells) out.push_back(cell->Found ? cell->TileIndex : -1);
        return out;
    }
};

// The cost of the cells' choices, and the checks every assignment must pass: the use limit,
// the minimum, and min(cells, tiles x limit) cells with a tile.
int64_t CheckedTotal(const Loaded& loaded, UseBounds bounds, int32_t minUses, const std::string& what,
                     TileMetric metric = {}) {
    // Uses are counted again from the cells themselves. Each tile's UseCount must then match,
    // which checks that the solver's counts agree with what it placed.
    const auto& tiles = loaded.session.tiles;
    std::vector<int32_t> uses(tiles.size(), 0);
    int64_t total = 0, assigned = 0;
    for (const TTile* cell : loaded.cells) {
        if (!cell->Found) continue;
        ++assigned;
        ++uses[static_cast<std::size_t>(cell->TileIndex)];
        total += PairCost(*cell, *tiles[static_cast<std::size_t>(cell->TileIndex)], metric);
    }
    const int64_t cells = static_cast<int64_t>(loaded.cells.size());
    // For example, 5 cells and 3 tiles at limit 1 give 3 cells with a tile; at limit 2, 6 uses
    // exceed 5 cells, so all 5.
    EXPECT_EQ(assigned, std::min<int64_t>(cells, static_cast<int64_t>(tiles.size()) * bounds.useLimit))
        << what;
    for (std::size_t t = 0; t < tiles.size(); ++t) {
        EXPECT_EQ(uses[t], tiles[t]->UseCount) << what << " tile " << t;
        EXPECT_LE(uses[t], bounds.useLimit) << what << " tile " << t;
        // `minUses` here is the minimum the cells allow, not the one that was asked for.
        EXPECT_GE(uses[t], minUses) << what << " tile " << t;
    }
    return total;
}

// The cheapest assignment of the loaded cells and tiles by trying them all: each cell takes one
// of the tiles or none.
int64_t BruteForceTotal(const Loaded& loaded, UseBounds bounds, int32_t minUses, TileMetric metric) {
    // A depth-first search over the cells: each cell takes no tile, or any tile with uses left. A
    // finished path counts only if exactly `assigned` cells have a tile and every tile reaches
    // `minUses`. The search visits up to (tiles + 1)^cells paths, for example 4^6 = 4096 for 6
    // cells and 3 tiles, so it suits only tiny cases.
    const int cells = static_cast<int>(loaded.cells.size()),
              tiles = static_cast<int>(loaded.session.tiles.size());
    const int64_t assigned = std::min<int64_t>(cells, int64_t{tiles} * bounds.useLimit);
    // This stays INT64_MAX if no path qualifies, so a case with no valid assignment cannot match
    // the solver by accident.
    int64_t best = INT64_MAX;
    std::vector<int> choice(static_cast<std::size_t>(cells), -1);
    std::vector<int> uses(static_cast<std::size_t>(tiles), 0);
    std::function<void(int, int64_t, int64_t)> visit = [&](int cell, int64_t cost, int64_t count) {
        if (cell == cells) {
            if (count != assigned) return;
            for (int u : uses)
                if (u < minUses) return;
            best = std::min(best, cost);
            return;
        }
        // The branch where this cell takes no tile.
        visit(cell + 1, cost, count);
        for (int t = 0; t < tiles; ++t) {
            // Tiles at the limit are skipped here, so every path already respects the limit. Only
            // the count and the minimum are left for the end.
            if (uses[static_cast<std::size_t>(t)] >= bounds.useLimit) continue;
            ++uses[static_cast<std::size_t>(t)];
            visit(cell + 1,
                  cost + PairCost(*loaded.cells[static_cast<std::size_t>(cell)],
                                  *loaded.session.tiles[static_cast<std::size_t>(t)], metric),
                  count + 1);
            // The use is undone after the recursion, so `uses` always describes the current path.
            --uses[static_cast<std::size_t>(t)];
        }
    };
    visit(0, 0, 0);
    return best;
}

TEST(OptimalAssignmentTest, TinyCasesCostWhatTheBestOfAllAssignmentsCosts) {
    struct Tiny {
        int cells, tiles, colours;
        UseBounds bounds;
        // For example, in {6, 2, 1, {4, 3}, 3}, 2 tiles x 3 uses fill 6 cells exactly, so the full
        // minimum of 3 holds.
        int32_t effectiveMin;  // what the cells allow of bounds.minUses
    };
    const Tiny cases[] = {
        {5, 3, 0, {1, 0}, 0},                        // two cells stay without tile
        {5, 3, 0, {2, 0}, 0}, {6, 3, 0, {2, 2}, 2},  // every tile exactly twice
        {6, 3, 2, {5, 1}, 1},                        // two colours: ties everywhere
        {4, 3, 0, {5, 2}, 1},                        // 2 uses of 3 tiles do not fit 4 cells: at least 1
        {2, 4, 0, {1, 1}, 0},                        // fewer cells than tiles
        {6, 2, 1, {4, 3}, 3},                        // one colour: every assignment costs the same
    };
    // 3 metrics x 3 seeds x 7 cases make 63 solver runs, each checked against the exhaustive
    // search.
    for (const NamedMetric& metric : kMetrics) {
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            for (const Tiny& tiny : cases) {
                const Case data = RandomCase(tiny.cells, tiny.tiles, tiny.colours, seed);
                Loaded loaded(data);
                const AssignmentResult result = AssignTilesOptimally(
                    loaded.session.tiles, loaded.cells, kShape, tiny.bounds, {.metric = metric.metric});
                const std::string what =
                    std::string(metric.name) + " " + std::to_string(tiny.cells) + " cells " +
                    std::to_string(tiny.tiles) + " tiles limit " + std::to_string(tiny.bounds.useLimit) +
                    " min " + std::to_string(tiny.bounds.minUses) + " seed " + std::to_string(seed);
                // The solver reports the minimum it actually enforced, which is lowered to what
                // the cells allow.
                EXPECT_EQ(result.minUses, tiny.effectiveMin) << what;
                // The placements must pass the limit, minimum and count checks, and their cost
                // must equal the reported total.
                EXPECT_EQ(CheckedTotal(loaded, tiny.bounds, tiny.effectiveMin, what, metric.metric),
                          result.totalCost)
                    << what;
                // Equal to the exhaustive best: no valid assignment is cheaper.
                EXPECT_EQ(result.totalCost,
                          BruteForceTotal(loaded, tiny.bounds, tiny.effectiveMin, metric.metric))
                    << what;
            }
        }
    }
}

// The dense graph, with every tile in every cell's list, gives the reference total. The other runs
// use short candidate lists or the solver's own choice of method, and must reach the same total.
TEST(OptimalAssignmentTest, ShortListsAndTheAuctionReachTheTotalOfTheDenseGraph) {
    struct Small {
        const char* name;
        int cells, tiles, colours;
        UseBounds bounds;
    };
    const Small cases[] = {
        {"tight limit", 200, 40, 0, {5, 0}},
        {"every tile once", 150, 120, 0, {2, 1}},
        {"one use each, many tiles", 80, 300, 0, {1, 0}},
        {"too few uses", 150, 25, 0, {4, 1}},
        {"three colours", 160, 50, 3, {3, 2}},
        {"one colour", 90, 30, 1, {3, 3}},
        {"near colours", 200, 60, 6, {4, 0}},
        {"crowded colours, required uses", 600, 70, 4, {9, 2}},
        {"uses to spare", 300, 40, 0, {12, 1}},
    };
    for (const NamedMetric& metric : kMetrics) {
        for (const Small& small : cases) {
            const std::string what = std::string(metric.name) + ", " + small.name;
            const Case data = RandomCase(small.cells, small.tiles, small.colours, 11);
            // Four separate loads of one case, so no run sees another's uses or placements.
            Loaded dense(data), sparse(data), threads(data), automatic(data);
            const AssignmentResult reference =
                AssignTilesOptimally(dense.session.tiles, dense.cells, kShape, small.bounds,
                                     {.threads = 1, .denseGraph = true, .metric = metric.metric});
            const AssignmentResult result =
                AssignTilesOptimally(sparse.session.tiles, sparse.cells, kShape, small.bounds,
                                     {.threads = 1, .candidates = 2, .metric = metric.metric});
            AssignTilesOptimally(threads.session.tiles, threads.cells, kShape, small.bounds,
                                 {.threads = 3, .candidates = 2, .metric = metric.metric});
            // Only the totals are compared with the dense run, because ties may place different
            // tiles at equal cost.
            EXPECT_EQ(result.totalCost, reference.totalCost) << what;
            EXPECT_EQ(CheckedTotal(sparse, small.bounds, result.minUses, what, metric.metric),
                      result.totalCost)
                << what;
            EXPECT_EQ(CheckedTotal(dense, small.bounds, reference.minUses, what, metric.metric),
                      reference.totalCost)
                << what;
            // The sparse and three-thread runs differ only in thread count, so they must make the
            // same choice in every cell, not just reach the same total.
            EXPECT_EQ(sparse.Choices(), threads.Choices()) << what << ": another choice on three threads";
            // The case must need more than one round with two candidates, so the later rounds
            // actually run.
            EXPECT_GT(result.rounds, 1) << what << ": two candidates should not have been enough";

            // The auction where the uses are scarce (signature), the flow otherwise.
            const AssignmentResult chosen =
                AssignTilesOptimally(automatic.session.tiles, automatic.cells, kShape, small.bounds,
                                     {.threads = 2, .metric = metric.metric});
            // The automatic choice must also reach the optimal total and enforce the same
            // effective minimum.
            EXPECT_EQ(chosen.totalCost, reference.totalCost) << what << " by the automatic choice";
            EXPECT_EQ(chosen.minUses, reference.minUses) << what << " by the automatic choice";
            EXPECT_EQ(CheckedTotal(automatic, small.bounds, chosen.minUses, what, metric.metric),
                      chosen.totalCost)
                << what << " by the automatic choice";
        }
    }
}

// Compares the optimal assignment with the random-order search, and checks that uses already
// recorded on tiles count toward the limit.
TEST(OptimalAssignmentTest, BeatsOrEqualsTheRandomOrderAndHonoursTilesAlreadyUsed) {
    const Case data = RandomCase(300, 70, 0, 5);
    Loaded random(data), best(data);
    // The grid comes back with its columns where they were: `cells` still points at them.
    random.grid =
        FindTiles(random.session, std::move(random.grid), 5, kShape, {}, MatchingOptions{.seed = 3});
    best.session.tiles[4]->UseCount = 5;  // at the limit already: never chosen
    best.session.tiles[7]->UseCount = 3;
    // Limit 5, no minimum. Tile 4 starts full, and tile 7 starts with 3 uses.
    AssignTilesOptimally(best.session.tiles, best.cells, kShape, {5, 0});
    for (const TTile* cell : best.cells) EXPECT_NE(cell->TileIndex, 4);
    // Tile 7 is expected to end at the limit: its 3 earlier uses plus 2 cells from this run.
    EXPECT_EQ(best.session.tiles[7]->UseCount, 5);

    // A run without pre-used tiles, so its total can be compared fairly with the random order,
    // whose tiles started at zero.
    Loaded fresh(data);
    const AssignmentResult result = AssignTilesOptimally(fresh.session.tiles, fresh.cells, kShape, {5, 0});
    // Less than or equal, because the random order may already have found an optimum.
    EXPECT_LE(result.totalCost, CheckedTotal(random, {5, 0}, 0, "random order"));

    // By detail, against the random order by detail.
    const TileMetric detail{true, kDetailWeight};
    // The same comparison by detail. The random search here uses TileMatch::Detail, and both
    // totals are costed with the detail metric.
    Loaded randomByDetail(data), bestByDetail(data);
    randomByDetail.grid = FindTiles(randomByDetail.session, std::move(randomByDetail.grid), 5, kShape, {},
                                    MatchingOptions{.seed = 3, .match = TileMatch::Detail});
    const AssignmentResult byDetail = AssignTilesOptimally(bestByDetail.session.tiles, bestByDetail.cells,
                                                           kShape, {5, 0}, {.metric = detail});
    EXPECT_EQ(CheckedTotal(bestByDetail, {5, 0}, 0, "best by detail", detail), byDetail.totalCost);
    // Here the optimum is expected to be strictly cheaper than the random order's result.
    EXPECT_LT(byDetail.totalCost, CheckedTotal(randomByDetail, {5, 0}, 0, "random order by detail", detail));
}

// Details no tile can have (a damaged detail file) are refused before anything is assigned, as
// is a weight that would take the costs past 64 bits.
TEST(OptimalAssignmentTest, DetailsNoTileCanHaveAreRefused) {
    // 40 cells and 10 tiles. A fresh load per bad case keeps each refusal independent.
    const Case data = RandomCase(40, 10, 0, 4);
    struct Bad {
        float detail;
        double weight;
    };
    // Refused details: NaN, negative, one above the largest allowed (3 * 255 * 255 = 195075), and
    // infinity. Refused weights: 1e15 and a negative one.
    const Bad cases[] = {{std::numeric_limits<float>::quiet_NaN(), kDetailWeight},
                         {-1.0f, kDetailWeight},
                         {3 * 255 * 255 + 1.0f, kDetailWeight},
                         {std::numeric_limits<float>::infinity(), kDetailWeight},
                         {100.0f, 1e15},
                         {100.0f, -1.0}};
    for (const Bad& bad : cases) {
        Loaded loaded(data);
        // Damaging a single tile is enough for the whole call to be refused.
        loaded.session.tiles[6]->Detail[ShapeIndex(kShape)] = bad.detail;
        EXPECT_THROW(AssignTilesOptimally(loaded.session.tiles, loaded.cells, kShape, {5, 0},
                                          {.metric = {true, bad.weight}}),
                     PixadraError)
            << bad.detail << " at weight " << bad.weight;
        // After the throw, no cell has a tile and every count is still 0. The refusal happens
        // before anything is placed.
        for (const TTile* cell : loaded.cells) EXPECT_FALSE(cell->Found);
        for (const auto& tile : loaded.session.tiles) EXPECT_EQ(tile->UseCount, 0);
    }
    // The largest detail a tile can have is taken.
    Loaded largest(data);
    // Exactly the largest allowed detail is accepted, and its placements still pass every check.
    largest.session.tiles[6]->Detail[ShapeIndex(kShape)] = 3 * 255 * 255;
    const AssignmentResult result = AssignTilesOptimally(largest.session.tiles, largest.cells, kShape, {5, 0},
                                                         {.metric = {true, kDetailWeight}});
    EXPECT_EQ(CheckedTotal(largest, {5, 0}, 0, "largest detail", {true, kDetailWeight}), result.totalCost);
}

// The solver reports between its rounds, with a share that never goes back, and a stop there
// leaves every cell without a tile and every use count as it was.
// The flow solver between its rounds, the auction every few thousand bids and at each phase.
TEST(OptimalAssignmentTest, ReportsBetweenRoundsAndAStopLeavesNothingAssigned) {
    // `leastReports` is the smallest number of checkpoint calls the full run must make. A
    // `candidates` of 0 leaves the solver its own choice of method.
    struct Way {
        const char* name;
        int cells, tiles, candidates;
        std::size_t leastReports;
    };
    // The flow case uses 150 cells, 25 tiles and two candidates. The auction case uses 3000 cells
    // and 300 tiles with no candidate count given.
    for (const Way way : {Way{"flow", 150, 25, 2, 6}, Way{"auction", 3000, 300, 0, 8}}) {
        const Case data = RandomCase(way.cells, way.tiles, 0, 11);
        // Limit 11, minimum 1.
        const UseBounds bounds{11, 1};
        Loaded whole(data);
        whole.session.tiles[3]->UseCount = 2;  // as in the stopped runs, so they report alike
        std::vector<int> shares;
        const AssignmentResult result =
            AssignTilesOptimally(whole.session.tiles, whole.cells, kShape, bounds,
                                 {.threads = 1, .candidates = way.candidates, .checkpoint = [&](int percent) {
                                      shares.push_back(percent);
                                  }});
        // Only the candidate run must take several rounds, so that reports between rounds actually
        // occur.
        if (way.candidates > 0) {
            ASSERT_GT(result.rounds, 1) << way.name;
        }
        ASSERT_GE(shares.size(), way.leastReports) << way.name;
        EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << way.name;
        // No checkpoint reports 100; the last share is at most 99.
        EXPECT_LE(shares.back(), 99) << way.name;

        // Stops at the first report, the middle one and the last. For example, with 6 reports, at
        // calls 0, 3 and 5.
        for (std::size_t stopAt : {std::size_t{0}, shares.size() / 2, shares.size() - 1}) {
            Loaded stopped(data);
            stopped.session.tiles[3]->UseCount = 2;
            std::size_t calls = 0;
            // The comparison uses the count before the increment, so `stopAt` 0 throws on the very
            // first report.
            auto stop = [&](int) {
                if (calls++ == stopAt) throw Cancelled();
            };
            EXPECT_THROW(
                AssignTilesOptimally(stopped.session.tiles, stopped.cells, kShape, bounds,
                                     {.threads = 1, .candidates = way.candidates, .checkpoint = stop}),
                Cancelled)
                << way.name << " stopped at report " << stopAt;
            // After the stop, every cell is without a tile, tile 3 is back at its 2 earlier uses,
            // and every other tile is at 0.
            for (const TTile* cell : stopped.cells)
                EXPECT_FALSE(cell->Found) << way.name << " stopped at report " << stopAt;
            for (std::size_t t = 0; t < stopped.session.tiles.size(); ++t)
                EXPECT_EQ(stopped.session.tiles[t]->UseCount, t == 3 ? 2 : 0)
                    << way.name << " stopped at report " << stopAt;
        }
    }
}

// 300 cells on a 20 x 15 grid and 90 tiles at limit 6 (540 uses), so every cell can keep a tile.
// There are 3 metrics x 3 distances x 2 palettes, 18 runs in all.
TEST(OptimalAssignmentTest, RepairKeepsTheDistanceTheLimitAndTheMinimum) {
    const int columns = 20, rows = 15;
    for (const NamedMetric& metric : kMetrics) {
        for (int32_t distance : {1, 2, 4}) {
            for (int colours : {0, 2}) {
                const Case data = RandomCase(columns * rows, 90, colours, 21);
                Loaded loaded(data, rows);
                const UseBounds bounds{6, 1};
                const AssignmentResult result = AssignTilesOptimally(
                    loaded.session.tiles, loaded.cells, kShape, bounds, {.metric = metric.metric});
                MatchRandom random(9);
                // A seeded order, so the repair visits the cells the same way on every run.
                const std::vector<int32_t> order = MatchingOrder(columns * rows, random);
                RepairMinimumDistance(loaded.session.tiles, loaded.cells, order, {columns, rows}, kShape,
                                      {bounds.useLimit, result.minUses}, distance, metric.metric);
                const std::string what = std::string(metric.name) + " distance " + std::to_string(distance) +
                                         " colours " + std::to_string(colours);
                const LikenessFigures figures = MeasureMatching(loaded.grid, loaded.session.tiles, kShape);
                // Any two cells showing the same tile must be more than `distance` apart.
                EXPECT_GT(figures.closestRepeat, distance) << what;
                EXPECT_LE(figures.highestUse, bounds.useLimit) << what;
                EXPECT_EQ(figures.cellsWithoutTile, 0) << what;
                // With a minimum of 1, all 90 tiles must still appear after the repair.
                EXPECT_EQ(figures.distinctTiles, 90) << what << ": every tile at least once";
            }
        }
    }
}

// The repair done by hand with the plain loops: the cells in the order keep their tile unless a
// cell visited before shows it within the distance; those that give theirs back then, in the
// same order, take the closest allowed tile still below the minimum (ties: the lowest index), or
// else the plain loop's choice.
void RepairByHand(Loaded& loaded, const std::vector<int32_t>& order, int rows, int32_t distance,
                  UseBounds bounds, TileMetric metric) {
    // `shown` holds, for each cell number, the tile it currently shows, or -1.
    LoadedTileList& tiles = loaded.session.tiles;
    std::vector<int32_t> shown(loaded.cells.size(), -1);
    // Collects the tiles shown in any cell within `distance` of this one in both column and row.
    // Positions come from the Loaded layout (column number / rows, row number % rows). For
    // example, with 12 rows, cell 25 is column 2, row 1. The list is sorted and made unique for
    // binary_search.
    auto excludedAt = [&](int32_t number) {
        std::vector<int32_t> out;
        for (int32_t other = 0; other < static_cast<int32_t>(shown.size()); ++other)
            if (shown[static_cast<std::size_t>(other)] >= 0 &&
                std::abs(other / rows - number / rows) <= distance &&
                std::abs(other % rows - number % rows) <= distance)
                out.push_back(shown[static_cast<std::size_t>(other)]);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    std::vector<int32_t> released;
    // First pass, in order: a cell is not yet marked when it is checked, so only cells kept
    // earlier can make it give its tile back. A released cell also gives back its use.
    for (int32_t number : order) {
        TTile& cell = *loaded.cells[static_cast<std::size_t>(number)];
        if (!cell.Found) continue;
        const std::vector<int32_t> excluded = excludedAt(number);
        if (std::binary_search(excluded.begin(), excluded.end(), cell.TileIndex)) {
            --tiles[static_cast<std::size_t>(cell.TileIndex)]->UseCount;
            cell.Found = false;
            released.push_back(number);
        } else {
            shown[static_cast<std::size_t>(number)] = cell.TileIndex;
        }
    }
    // The tiles still below the minimum (capped at the limit), collected in ascending index order.
    std::vector<int32_t> needy;
    for (std::size_t t = 0; t < tiles.size(); ++t)
        if (tiles[t]->UseCount < std::min(bounds.minUses, bounds.useLimit))
            needy.push_back(static_cast<int32_t>(t));
    // Second pass, in the same order. Each released cell sees the cells kept in the first pass and
    // the released cells already refilled.
    for (int32_t number : released) {
        TTile& cell = *loaded.cells[static_cast<std::size_t>(number)];
        const std::vector<int32_t> excluded = excludedAt(number);
        double best = std::numeric_limits<double>::infinity();
        int32_t chosen = -1;
        for (int32_t t : needy) {
            const double d = PairDistance(cell, *tiles[static_cast<std::size_t>(t)], metric);
            // The strict less-than, over an ascending list, keeps the lowest index among equal
            // distances.
            if (!std::binary_search(excluded.begin(), excluded.end(), t) && d < best) {
                best = d;
                chosen = t;
            }
        }
        if (chosen >= 0) {
            PlaceTileInCell(cell, chosen, *tiles[static_cast<std::size_t>(chosen)]);
            // A tile leaves the needy list once its new use brings it to the minimum.
            if (++tiles[static_cast<std::size_t>(chosen)]->UseCount >= bounds.minUses)
                needy.erase(std::find(needy.begin(), needy.end(), chosen));
        } else if (metric.detail) {
            FindBestTileByDetail(tiles, cell, bounds.useLimit, kShape, excluded, metric.weight);
        } else {
            FindBestTile(tiles, cell, bounds.useLimit, kShape, excluded);
        }
        // The result is recorded, so later released cells avoid it. A cell the search left without
        // a tile records -1.
        shown[static_cast<std::size_t>(number)] = cell.Found ? cell.TileIndex : -1;
    }
}

// 192 cells on a 16 x 12 grid and 60 tiles at limit 4 (240 uses). Two identical solver runs give
// the repair and the hand version the same starting state, and then both use counts and choices
// must agree cell by cell.
TEST(OptimalAssignmentTest, RepairTakesTheTilesThePlainLoopsWouldTake) {
    const int columns = 16, rows = 12;
    for (const NamedMetric& metric : kMetrics) {
        for (int32_t minUses : {0, 1}) {
            for (int32_t distance : {1, 3}) {
                for (int colours : {0, 3}) {
                    const Case data = RandomCase(columns * rows, 60, colours, 33);
                    const UseBounds bounds{4, minUses};
                    Loaded repaired(data, rows), byHand(data, rows);
                    const AssignmentResult result = AssignTilesOptimally(
                        repaired.session.tiles, repaired.cells, kShape, bounds, {.metric = metric.metric});
                    AssignTilesOptimally(byHand.session.tiles, byHand.cells, kShape, bounds,
                                         {.metric = metric.metric});
                    MatchRandom random(17);
                    const std::vector<int32_t> order = MatchingOrder(columns * rows, random);
                    // Both repairs use the limit together with the minimum the solver actually
                    // enforced.
                    const UseBounds repairBounds{bounds.useLimit, result.minUses};
                    RepairMinimumDistance(repaired.session.tiles, repaired.cells, order, {columns, rows},
                                          kShape, repairBounds, distance, metric.metric);
                    RepairByHand(byHand, order, rows, distance, repairBounds, metric.metric);
                    const std::string what = std::string(metric.name) + " min " + std::to_string(minUses) +
                                             " distance " + std::to_string(distance) + " colours " +
                                             std::to_string(colours);
                    EXPECT_EQ(repaired.Choices(), byHand.Choices()) << what;
                    for (std::size_t t = 0; t < data.tiles.size(); ++t)
                        EXPECT_EQ(repaired.session.tiles[t]->UseCount, byHand.session.tiles[t]->UseCount)
                            << what << " tile " << t;
                }
            }
        }
    }
}

// The optimal assignment through FindTiles must not depend on the seed or the thread count: seed 1
// on the default threads and seed 2 on two threads must give the same matching. With a minimum of
// 2, each of the 30 tiles appears at least twice (60 of 120 cells).
TEST(OptimalAssignmentTest, FindTilesAssignsOptimallyWhenAskedAndIsTheSameWithTheSeed) {
    const Case data = RandomCase(120, 30, 0, 8);
    for (TileMatch match : {TileMatch::Signature, TileMatch::Detail}) {
        const std::string what = match == TileMatch::Detail ? "by detail" : "by signature";
        MatchingOptions options{
            .seed = 1, .assignment = TileAssignment::Optimal, .minUses = 2, .match = match};
        const auto first = testing::RunFindTiles(12, 10, data.cells, data.tiles, 5, kShape, options);
        options.seed = 2;
        options.threads = 2;
        testing::ExpectSameMatching(first,
                                    testing::RunFindTiles(12, 10, data.cells, data.tiles, 5, kShape, options),
                                    what + ", another seed");
        for (int32_t uses : first.useCounts) EXPECT_GE(uses, 2) << what;
    }
}

}  // namespace
}  // namespace pixadra
