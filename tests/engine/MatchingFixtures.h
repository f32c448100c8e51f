#pragma once
// Loaded tiles, cell grids and matching results for the matching tests.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/matching/TileMatching.h"
#include "engine/session/CellGrid.h"
#include "engine/session/ColorSignature.h"
#include "engine/session/Session.h"
namespace pixadra::testing {

// A signature whose 16 sub-cells are drawn from `palette` (0x00BBGGRR), with random pixel counts.
ColorSignature PaletteSignature(std::mt19937& rng, const std::vector<uint32_t>& palette);

// An entry of the loaded tiles, or an empty one.
using TileEntry = std::optional<ColorSignature>;

// Replaces the session's tiles by the entries, each with the signature for `shape` and source,
// database name, offset and size that tell them apart.
void LoadTiles(Session& session, const std::vector<TileEntry>& entries, TileShape shape);

// A grid of columns x rows cells with the signatures, column by column, none with a tile.
CellGrid MakeGrid(int columns, int rows, const std::vector<ColorSignature>& signatures);

struct MatchResult {
    std::vector<TTile> cells;  // column by column
    std::vector<int32_t> useCounts;
};

// The matched grid's cells and the session's use counts.
MatchResult CollectMatching(const CellGrid& grid, const Session& session);

// FindTiles in a fresh session with the grid and the tiles.
MatchResult RunFindTiles(int columns, int rows, const std::vector<ColorSignature>& cells,
                         const std::vector<TileEntry>& tiles, int32_t limit, TileShape shape,
                         const MatchingOptions& options);

// Every cell's choice and copied fields, and every use count, are the same.
void ExpectSameMatching(const MatchResult& expected, const MatchResult& actual, const std::string& what);

}  // namespace pixadra::testing
