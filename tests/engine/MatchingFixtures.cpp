/*
 * Builds inputs for the matching tests and reads back what matching did. LoadTiles fills a
 * session's tiles, MakeGrid builds the cells, and RunFindTiles runs FindTiles on both in a fresh
 * TestSession. CollectMatching flattens the matched grid column by column along with each tile's
 * use count. ExpectSameMatching compares two such results.
 */
#include "engine/MatchingFixtures.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/TestSupport.h"
#include "engine/session/LoadedTiles.h"
namespace pixadra::testing {

// The palette must not be empty (it is indexed modulo its size). Results repeat only if rng is
// seeded and drawn in the same order. Each sub-cell takes four ints: red, green and blue from the
// low bytes of 0x00BBGGRR, then a count.
ColorSignature PaletteSignature(std::mt19937& rng, const std::vector<uint32_t>& palette) {
    ColorSignature s{};
    for (int k = 0; k < 16; ++k) {
        const uint32_t color = palette[rng() % palette.size()];
        s[k * 4] = static_cast<int32_t>(color & 0xFF);
        s[k * 4 + 1] = static_cast<int32_t>((color >> 8) & 0xFF);
        s[k * 4 + 2] = static_cast<int32_t>((color >> 16) & 0xFF);
        s[k * 4 + 3] = static_cast<int32_t>(rng() % 50);  // pixel counts are never compared
    }
    return s;
}

void LoadTiles(Session& session, const std::vector<TileEntry>& entries, TileShape shape) {
    session.tiles.clear();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Empty entries still take a slot, so tile positions match entry positions.
        if (!entries[i]) {
            session.tiles.AddEmpty();
            continue;
        }
        TDataBaseTile& tile = session.tiles.Add();
        tile.Signatures[ShapeIndex(shape)] = PackSignature(*entries[i]);
        tile.Source = "source-" + std::to_string(i);
        // Names repeat every third entry (0 and 3 are both db0), so offset and size still tell
        // tiles apart.
        tile.DataBaseName = "db" + std::to_string(i % 3);
        tile.DataOffset = static_cast<int32_t>(1000 + i);
        tile.DataSize = static_cast<int32_t>(10 + i);
    }
}

CellGrid MakeGrid(int columns, int rows, const std::vector<ColorSignature>& signatures) {
    // The grid is indexed [column][row], and the signatures are read column by column: with 3
    // rows, cell (1, 2) takes signature 1 * 3 + 2 = 5. At least columns * rows signatures are
    // needed.
    CellGrid grid(static_cast<std::size_t>(columns), std::vector<TTile>(static_cast<std::size_t>(rows)));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            grid[c][r].Signature = signatures[static_cast<std::size_t>(c * rows + r)];
    return grid;
}

MatchResult CollectMatching(const CellGrid& grid, const Session& session) {
    MatchResult result;
    for (const auto& column : grid)
        for (const TTile& cell : column) result.cells.push_back(cell);
    // Empty tiles report -1, so their positions stay aligned with the entries.
    for (const auto& tile : session.tiles) result.useCounts.push_back(tile ? tile->UseCount : -1);
    return result;
}

MatchResult RunFindTiles(int columns, int rows, const std::vector<ColorSignature>& cells,
                         const std::vector<TileEntry>& tiles, int32_t limit, TileShape shape,
                         const MatchingOptions& options) {
    TestSession session;
    LoadTiles(session, tiles, shape);
    const CellGrid matched = FindTiles(session, MakeGrid(columns, rows, cells), limit, shape, {}, options);
    return CollectMatching(matched, session);
}

void ExpectSameMatching(const MatchResult& expected, const MatchResult& actual, const std::string& what) {
    ASSERT_EQ(expected.cells.size(), actual.cells.size()) << what;
    for (std::size_t i = 0; i < expected.cells.size(); ++i) {
        const TTile& e = expected.cells[i];
        const TTile& a = actual.cells[i];
        ASSERT_EQ(e.Found, a.Found) << what << " cell " << i;
        // Cells without a tile are compared only on Found.
        if (!e.Found) continue;
        ASSERT_EQ(e.TileIndex, a.TileIndex) << what << " cell " << i;
        ASSERT_EQ(e.Source, a.Source) << what << " cell " << i;
        ASSERT_EQ(e.DataBaseName, a.DataBaseName) << what << " cell " << i;
        ASSERT_EQ(e.DataOffset, a.DataOffset) << what << " cell " << i;
        ASSERT_EQ(e.DataSize, a.DataSize) << what << " cell " << i;
    }
    EXPECT_EQ(expected.useCounts, actual.useCounts) << what;
}

}  // namespace pixadra::testing
