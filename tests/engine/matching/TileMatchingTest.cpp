/*
 * Tests the tile matcher: the colour distance, the seeded MatchRandom, the order in which cells
 * are visited, the choice of one tile for one cell with FindBestTile, and the whole-grid pass
 * FindTiles. A plain vector version of the visiting order is the reference for MatchingOrder, and
 * both draw from MatchRandom objects seeded alike. FindBestTile tests load tiles into a
 * TestSession and check the chosen index and how UseCount moves. FindTiles tests go through
 * RunFindTiles, and ExpectSameMatching compares the plain loop against every supported fast kernel
 * and thread count for one seed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MatchingFixtures.h"
#include "engine/matching/MatchingOrder.h"
#include "engine/matching/TileMatching.h"
#include "support/Errors.h"
#include "support/Language.h"

namespace pixadra {
namespace {

using testing::ExpectSameMatching;
using testing::LoadTiles;
using testing::MakeGrid;
using testing::MatchResult;
using testing::PaletteSignature;
using testing::RunFindTiles;
using testing::TileEntry;

// Fills each of the 16 four-entry groups with red from the low byte, then green, then blue, and
// leaves the fourth entry zero; 0x102030 gives 0x30, 0x20, 0x10 in every group.
ColorSignature UniformSignature(uint32_t color) {
    ColorSignature s{};
    for (int k = 0; k < 16; ++k) {
        s[k * 4] = static_cast<int32_t>(color & 0xFF);
        s[k * 4 + 1] = static_cast<int32_t>((color >> 8) & 0xFF);
        s[k * 4 + 2] = static_cast<int32_t>((color >> 16) & 0xFF);
    }
    return s;
}

// The working list exactly as the matching defines it: a vector with insertions and moves.
std::vector<int32_t> PlainMatchingOrder(int32_t n, MatchRandom& random) {
    // Every cell after the first is inserted at Random(length - 1), which is below length, so it
    // always lands before an existing entry and is never appended.
    std::vector<int32_t> list;
    for (int32_t cell = 0; cell < n; ++cell) {
        const auto length = static_cast<int64_t>(list.size());
        if (length == 0) {
            list.push_back(cell);
        } else {
            list.insert(list.begin() + random.Random(length - 1), cell);
        }
    }
    // After erasing, the list holds n - 1 entries and the position is drawn from n - 1 values. The
    // draws come in the same order as in MatchingOrder, so equal seeds must give equal lists.
    for (int32_t i = 0; i < n; ++i) {
        const int32_t moved = list[static_cast<std::size_t>(i)];
        list.erase(list.begin() + i);
        list.insert(list.begin() + random.Random(n - 1), moved);
    }
    return list;
}

// Each pair is checked both ways and with exact equality, since both sides are the root of the
// same integer sum: 0x000000 against 0xFFFFFF gives 3 * 255 * 255 = 195075.
TEST(ColorDistanceTest, ExactRootOfSquaredChannelDifferences) {
    struct Case {
        uint32_t a, b;
        double expected;
    };
    const Case cases[] = {
        {0x000000, 0xFFFFFF, std::sqrt(195075.0)},
        {0x123456, 0x123456, 0.0},
        {0x0000FF, 0x000000, 255.0},  // red is the low byte
        {0x000003, 0x040000, 5.0},    // red 3 against blue 4
        {0x00FF00, 0x000000, 255.0},
        {0xFF000000, 0x00000000, 0.0},  // the top byte is not a channel
        {0x0A141E, 0x000000, std::sqrt(100.0 + 400.0 + 900.0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorDistance(c.a, c.b), c.expected) << std::hex << c.a << " " << c.b;
        EXPECT_EQ(ColorDistance(c.b, c.a), c.expected);
    }
    EXPECT_NEAR(ColorDistance(0, 0xFFFFFF), 441.67, 0.01);
}

// A range of 0, 1 or below always yields 0. For n from 2 to 10, each value must come up more than
// half its fair share of 2000 draws; for n = 7 that is more than 2000 / 7 / 2 = 142.
TEST(MatchRandomTest, StaysInRangeAndReachesEveryValue) {
    MatchRandom random(7);
    EXPECT_EQ(random.Random(0), 0);
    EXPECT_EQ(random.Random(-5), 0);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random.Random(1), 0);
    for (int64_t n : {2, 3, 7, 10}) {
        std::vector<int> seen(static_cast<std::size_t>(n));
        for (int i = 0; i < 2000; ++i) {
            const int64_t v = random.Random(n);
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++seen[static_cast<std::size_t>(v)];
        }
        for (int count : seen) EXPECT_GT(count, 2000 / n / 2) << "n=" << n;
    }
    MatchRandom a(42), b(42);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(a.Random(1000003), b.Random(1000003));
}

// Sizes cover zero, one, small lists and six pseudo-random sizes below 3000, each under three
// seeds; fast and plain get separate generators with the same seed.
TEST(MatchingOrderTest, EqualsThePlainListOfInsertionsAndMoves) {
    std::mt19937 sizes(3);
    std::vector<int32_t> counts = {0, 1, 2, 3, 4, 5, 17, 100, 1000, 4099};
    for (int i = 0; i < 6; ++i) counts.push_back(static_cast<int32_t>(sizes() % 3000));
    for (int32_t n : counts) {
        for (uint64_t seed : {1ull, 99ull, 123456789ull}) {
            MatchRandom fast(seed), plain(seed);
            ASSERT_EQ(MatchingOrder(n, fast), PlainMatchingOrder(n, plain)) << "n=" << n << " seed=" << seed;
        }
    }
}

TEST(MatchingOrderTest, SmallListsFollowTheDrawnPositions) {
    MatchRandom random(5);
    EXPECT_EQ(MatchingOrder(1, random), std::vector<int32_t>{0});
    // With two cells every position drawn is 0: cell 1 goes before cell 0, then each move puts
    // the entry at position i in front: [1, 0] -> [1, 0] -> [0, 1].
    EXPECT_EQ(MatchingOrder(2, random), (std::vector<int32_t>{0, 1}));
}

// The session's tiles vector is what LoadTiles fills and what FindBestTile reads and counts uses
// on.
class FindBestTileTest : public ::testing::Test {
  protected:
    testing::TestSession session;
};

TEST_F(FindBestTileTest, IdenticalTilesAreTakenInLoadOrderUpToTheLimit) {
    const ColorSignature grey = UniformSignature(0x808080);
    LoadTiles(session, {UniformSignature(0xFFFFFF), grey, grey}, TileShape::Square);
    std::vector<int32_t> chosen;
    // The same grey cell is matched five times with a use limit of 2, so each exact tile drops out
    // after its second use.
    for (int i = 0; i < 5; ++i) {
        TTile cell;
        cell.Signature = grey;
        FindBestTile(session.tiles, cell, 2, TileShape::Square);
        chosen.push_back(cell.Found ? cell.TileIndex : -1);
    }
    // Tile 1 twice, tile 2 twice, then the white tile, which is still under the limit.
    EXPECT_EQ(chosen, (std::vector<int32_t>{1, 1, 2, 2, 0}));
    // Only the fifth call reaches the white tile.
    EXPECT_EQ(session.tiles[0]->UseCount, 1);
}

// Entry 1 is loaded empty. The cell differs from tile 2 by one in red per group, so tile 2 wins,
// and its source, database name, offset and size are copied into the cell.
TEST_F(FindBestTileTest, ChoiceCopiesTheTileAndCountsOneUse) {
    LoadTiles(session, {UniformSignature(0x000000), std::nullopt, UniformSignature(0x102030)},
              TileShape::Portrait);
    TTile cell;
    cell.Signature = UniformSignature(0x102031);
    FindBestTile(session.tiles, cell, 5, TileShape::Portrait);
    ASSERT_TRUE(cell.Found);
    EXPECT_EQ(cell.TileIndex, 2);
    EXPECT_EQ(cell.Source, "source-2");
    EXPECT_EQ(cell.DataBaseName, "db2");
    EXPECT_EQ(cell.DataOffset, 1002);
    EXPECT_EQ(cell.DataSize, 12);
    EXPECT_EQ(session.tiles[2]->UseCount, 1);
    EXPECT_EQ(session.tiles[0]->UseCount, 0);
}

// Case 1: tiles 1 and 2 are both exact, and tile 1 comes first. Case 2: tiles 0 and 1 are both
// exact, and tile 0 comes first. Case 3: tile 1 already has 3 uses, which is the limit, so tile 0,
// off by 2 in red, beats tile 2, off by 3.
TEST_F(FindBestTileTest, ExactMatchWinsUnlessAnEarlierTileTiesOrItIsUsedUp) {
    const ColorSignature cellColors = UniformSignature(0x405060);
    struct Case {
        std::vector<TileEntry> tiles;
        int32_t presetUses;  // of the exact tile, index 1
        int32_t expected;
    };
    const Case cases[] = {
        {{UniformSignature(0x405061), cellColors, UniformSignature(0x405060)}, 0, 1},
        {{cellColors, cellColors, UniformSignature(0x000000)}, 0, 0},
        {{UniformSignature(0x405062), cellColors, UniformSignature(0x405063)}, 3, 0},
    };
    for (const Case& c : cases) {
        LoadTiles(session, c.tiles, TileShape::Square);
        session.tiles[1]->UseCount = c.presetUses;
        TTile cell;
        cell.Signature = cellColors;
        FindBestTile(session.tiles, cell, 3, TileShape::Square);
        ASSERT_TRUE(cell.Found);
        EXPECT_EQ(cell.TileIndex, c.expected);
    }
}

// Tile 0 is empty and tile 1 is at its limit of 1, so no tile is left. Found is cleared and the
// old TileIndex is not counted again.
TEST_F(FindBestTileTest, NothingLeftLeavesTheCellWithoutTile) {
    LoadTiles(session, {std::nullopt, UniformSignature(0x112233)}, TileShape::Landscape);
    session.tiles[1]->UseCount = 1;
    TTile cell;
    cell.Found = true;  // matched before: the stale choice must not be counted again
    cell.TileIndex = 7;
    FindBestTile(session.tiles, cell, 1, TileShape::Landscape);
    EXPECT_FALSE(cell.Found);
    EXPECT_EQ(session.tiles[1]->UseCount, 1);

    // With no tiles loaded at all, the cell also stays without a tile.
    session.tiles.clear();
    FindBestTile(session.tiles, cell, 5, TileShape::Landscape);
    EXPECT_FALSE(cell.Found);
}

// Values 3 and -1 lie outside the three shapes; FindTiles refuses them even for an empty grid.
TEST_F(FindBestTileTest, ShapeOutsideTheThreeIsRefused) {
    TTile cell;
    EXPECT_THROW(FindBestTile(session.tiles, cell, 5, static_cast<TileShape>(3)), PixadraError);
    EXPECT_THROW(FindTiles(session, CellGrid(), 5, static_cast<TileShape>(-1)), PixadraError);
}

class FindTilesTest : public FindBestTileTest {};

// 30 cells share 12 tiles at a limit of 1, so exactly 12 cells get a tile and each tile is used
// once, in both the plain loop and the fast path.
TEST_F(FindTilesTest, UseLimitOneWithFewerTilesThanCellsUsesEachTileOnce) {
    std::mt19937 rng(11);
    const std::vector<uint32_t> palette = {0x000000, 0xFFFFFF, 0x808080};
    std::vector<ColorSignature> cells;
    for (int i = 0; i < 6 * 5; ++i) cells.push_back(PaletteSignature(rng, palette));
    std::vector<TileEntry> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back(PaletteSignature(rng, palette));
    for (bool plain : {true, false}) {
        MatchingOptions options;
        options.seed = 3;
        options.plainLoop = plain;
        const MatchResult result = RunFindTiles(6, 5, cells, tiles, 1, TileShape::Landscape, options);
        int found = 0;
        std::vector<int> uses(tiles.size());
        for (const TTile& cell : result.cells) {
            if (!cell.Found) continue;
            ++found;
            ++uses[static_cast<std::size_t>(cell.TileIndex)];
        }
        EXPECT_EQ(found, 12);
        EXPECT_EQ(uses, std::vector<int>(12, 1));
        EXPECT_EQ(result.useCounts, std::vector<int32_t>(12, 1));
    }
}

// The cell is pure red; tile 1 is one step of red below it, while tile 0 is pure green, so tile 1
// wins and only its use count rises.
TEST_F(FindTilesTest, OneCellGridIsMatchedOnce) {
    MatchingOptions options;
    options.seed = 9;
    const MatchResult result =
        RunFindTiles(1, 1, {UniformSignature(0x0000FF)},
                     {UniformSignature(0x00FF00), UniformSignature(0x0000FE)}, 5, TileShape::Square, options);
    ASSERT_EQ(result.cells.size(), 1u);
    EXPECT_TRUE(result.cells[0].Found);
    EXPECT_EQ(result.cells[0].TileIndex, 1);
    EXPECT_EQ(result.useCounts, (std::vector<int32_t>{0, 1}));
}

// An empty grid returns an empty result without counting a use. A grid with no tiles loaded leaves
// every cell without a tile.
TEST_F(FindTilesTest, EmptyGridOrNoTilesMatchNothing) {
    MatchingOptions options;
    options.seed = 1;
    LoadTiles(session, {UniformSignature(0)}, TileShape::Square);
    EXPECT_TRUE(FindTiles(session, CellGrid(), 5, TileShape::Square, {}, options).empty());
    EXPECT_EQ(session.tiles[0]->UseCount, 0);

    const MatchResult result =
        RunFindTiles(3, 2, std::vector<ColorSignature>(6), {}, 5, TileShape::Square, options);
    for (const TTile& cell : result.cells) EXPECT_FALSE(cell.Found);
}

// 100 identical tiles at 5 uses each cover all 250 cells. The label carries the highest tile
// index, 99, and is cleared at the end. The 102 event passes are one more than the 101 bar
// positions.
TEST_F(FindTilesTest, ProgressShowsHighestTileIndexAndRunsToOneHundred) {
    std::vector<TileEntry> tiles(100, UniformSignature(0x010101));
    LoadTiles(session, tiles, TileShape::Square);
    testing::ProgressRecorder recorder;
    FindTiles(session, MakeGrid(25, 10, std::vector<ColorSignature>(250)), 5, TileShape::Square,
              recorder.Outputs(), std::optional<uint64_t>(17));
    const std::string label = FormatLanguageWord(session.messages, "GaugeMessages", "FindTiles", {"99"});
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{label, ""}));
    // 250 cells: p = Trunc(i / 2.5) + 1 takes every value 1..100, then the bar returns to 0.
    std::vector<int> expected;
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    expected.push_back(0);
    EXPECT_EQ(recorder.positions, expected);
    EXPECT_EQ(recorder.eventPasses, 1 + 100 + 1);
}

// With no tiles, the label shows -1 as the highest index. The bar output is null, so no position
// is recorded, and the event pass runs once.
TEST_F(FindTilesTest, LabelAloneIsSetWithoutBar) {
    LoadTiles(session, {}, TileShape::Square);
    testing::ProgressRecorder recorder;
    Progress progress{nullptr, &recorder, [&] { ++recorder.eventPasses; }};
    FindTiles(session, MakeGrid(2, 2, std::vector<ColorSignature>(4)), 5, TileShape::Square, progress,
              std::optional<uint64_t>(1));
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{FormatLanguageWord(session.messages, "GaugeMessages",
                                                                            "FindTiles", {"-1"})}));
    EXPECT_TRUE(recorder.positions.empty());
    EXPECT_EQ(recorder.eventPasses, 1);
}

// Identical inputs and seed 1234 must give identical cells and use counts on a second run.
TEST_F(FindTilesTest, SameSeedGivesSameMatching) {
    std::mt19937 rng(5);
    const std::vector<uint32_t> palette = {0x000000, 0x0000FF, 0xFF0000, 0x00FF00};
    std::vector<ColorSignature> cells;
    for (int i = 0; i < 8 * 8; ++i) cells.push_back(PaletteSignature(rng, palette));
    std::vector<TileEntry> tiles;
    for (int i = 0; i < 10; ++i) tiles.push_back(PaletteSignature(rng, palette));
    MatchingOptions options;
    options.seed = 1234;
    const MatchResult first = RunFindTiles(8, 8, cells, tiles, 2, TileShape::Portrait, options);
    const MatchResult second = RunFindTiles(8, 8, cells, tiles, 2, TileShape::Portrait, options);
    ExpectSameMatching(first, second, "repeat");
}

// The fast path against the plain loop: palettes of few colours make equal sums common, and
// low use limits make tiles run out in the middle of the pass.
struct FastCase {
    const char* name;
    std::vector<uint32_t> palette;  // empty: any colour
    // Number of loaded entries, empty ones included.
    int tiles;
    int emptyEvery;  // every n-th entry of the loaded tiles is empty (0: none)
    // The grid has columns * rows cells.
    int columns, rows;
};

// Lets gtest print a case by its name.
void PrintTo(const FastCase& fc, std::ostream* os) {
    *os << fc.name;
}

class FastMatchingTest : public FindBestTileTest, public ::testing::WithParamInterface<FastCase> {};

// For each limit and shape, the plain loop's result is the reference. Each kernel the machine
// supports, run with the Scan search on 1, 2 and 3 threads, must reproduce it.
TEST_P(FastMatchingTest, PicksTheSameTileAsThePlainLoopForEveryCell) {
    const FastCase& fc = GetParam();
    std::mt19937 rng(2024);
    std::vector<uint32_t> palette = fc.palette;
    if (palette.empty())
        for (int i = 0; i < 4096; ++i) palette.push_back(rng() & 0xFFFFFF);
    const int cellCount = fc.columns * fc.rows;
    std::vector<ColorSignature> cells;
    for (int i = 0; i < cellCount; ++i) cells.push_back(PaletteSignature(rng, palette));
    std::vector<TileEntry> tiles;
    for (int i = 0; i < fc.tiles; ++i) {
        // With emptyEvery 7, entries 6, 13, 20 and so on are empty.
        if (fc.emptyEvery > 0 && i % fc.emptyEvery == fc.emptyEvery - 1) {
            tiles.push_back(std::nullopt);
        } else {
            tiles.push_back(PaletteSignature(rng, palette));
        }
    }
    const MatchingKernel kernels[] = {MatchingKernel::Portable, MatchingKernel::Avx2, MatchingKernel::Avx512};
    for (int32_t limit : {1, 2, 1000}) {
        for (TileShape shape : {TileShape::Square, TileShape::Landscape}) {
            MatchingOptions plain;
            // The fast options copy this seed, so both runs draw the same visiting order.
            plain.seed = 77 + static_cast<uint64_t>(limit);
            plain.plainLoop = true;
            const MatchResult expected = RunFindTiles(fc.columns, fc.rows, cells, tiles, limit, shape, plain);
            for (MatchingKernel kernel : kernels) {
                if (!MatchingKernelSupported(kernel)) continue;
                for (int threads : {1, 2, 3}) {
                    MatchingOptions fast = plain;
                    fast.plainLoop = false;
                    fast.search = MatchingSearch::Scan;
                    fast.kernel = kernel;
                    fast.threads = threads;
                    const MatchResult actual =
                        RunFindTiles(fc.columns, fc.rows, cells, tiles, limit, shape, fast);
                    ExpectSameMatching(expected, actual,
                                       std::string(fc.name) + " limit " + std::to_string(limit) + " kernel " +
                                           std::to_string(static_cast<int>(kernel)) + " threads " +
                                           std::to_string(threads));
                    // Stops at the first mismatch so that later combinations do not repeat the
                    // same failure.
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// The name generator turns spaces into underscores, because gtest parameter names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TieHeavyAndSpread, FastMatchingTest,
    ::testing::Values(
        FastCase{"two colours", {0x000000, 0xFFFFFF}, 37, 0, 9, 7},
        FastCase{"three greys with gaps", {0x101010, 0x111111, 0x121212}, 203, 7, 12, 10},
        FastCase{
            "six colours", {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x808080, 0x7F7F80}, 500, 11, 20, 16},
        FastCase{"near colours", {0x404040, 0x404041, 0x414040, 0x404140}, 1000, 0, 25, 20},
        FastCase{"spread colours", {}, 2003, 97, 20, 20}),
    [](const auto& test) {
        std::string name = test.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

}  // namespace
}  // namespace pixadra
