#pragma once
// Matching: every cell of the grid gets the loaded tile whose colour signature is closest to
// its own, under a limit on how often one tile may be used, visiting the cells in random order.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "engine/matching/MatchingKernel.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/TileShape.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// Distance of two 0x00BBGGRR colours: the square root of the exact integer sum of the squared
// channel differences.
double ColorDistance(uint32_t color1, uint32_t color2);

// Colour of sub-cell (column c, row r) of a signature as 0x00BBGGRR, from the low bytes.
uint32_t SignatureColor(const ColorSignature& signature, int c, int r);
uint32_t SignatureColor(const PackedSignature& signature, int c, int r);

// The plain loop over the loaded tiles: the tile with the smallest sum of the 16 sub-cell
// distances among those whose UseCount is below useLimit (ties: the lowest index), copied into
// the cell, whose Found says whether one was left; the chosen tile's UseCount is raised.
// Empty entries are skipped.
void FindBestTile(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape);
// The same, with the tiles whose indices are in `excluded` (ascending) never chosen.
void FindBestTile(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape,
                  std::span<const int32_t> excluded);

// The plain loop of the detail matching: as FindBestTile, by DetailDistance with the tiles'
// Detail for the shape.
void FindBestTileByDetail(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape,
                          std::span<const int32_t> excluded, double weight);

// The searches besides the plain loop; all choose the same tiles.
enum class MatchingSearch {
    Automatic,  // Pruned from kPrunedSearchMinTiles loaded tiles on, Scan below
    Scan,       // every tile compared, in SIMD blocks (FastTileMatcher)
    Pruned,     // skips the tiles that a lower bound proves unable to win (PrunedTileMatcher)
};

// Where the pruned search beats the scan with photograph-like signatures (they break even near
// 500 tiles). Signatures of a few random colours, whose bounds prove little, make it take about
// 2.5 times as long as the scan, so it starts a little later.
inline constexpr std::size_t kPrunedSearchMinTiles = 1000;

// How the cells get their tiles.
enum class TileAssignment {
    Random,   // each cell in a random order takes the closest tile still under the use limit
    Optimal,  // the smallest total distance under the use limit (see OptimalAssignment)
};

// What a cell's closest tile is closest by.
enum class TileMatch {
    Signature,  // the sum of the 16 sub-cell colour distances
    Detail,     // the squared differences of the signatures plus the weighted inner detail
};

// The detail's weight in the detail matching, chosen on the test-data photographs
// (bench/DetailMatchingBench): at a minimum distance of 5, mosaics of 16- and of 32-pixel tiles
// were likeliest at 12 on average and on three of four photographs; 8 to 16 stay within 0.02 dB.
inline constexpr double kDetailWeight = 12.0;

struct MatchingOptions {
    std::optional<uint64_t> seed;  // without one the order is seeded from the clock
    bool plainLoop = false;        // FindBestTile for every cell instead of the fast path
    int threads = 0;               // 0: chosen from the machine and the number of tiles
    MatchingKernel kernel = MatchingKernel::Automatic;  // of the scan
    MatchingSearch search = MatchingSearch::Automatic;
    // No tile twice within this many columns and rows (0: no such limit). In the random order a
    // cell whose every tile under the use limit is shown that close stays without tile.
    int32_t minDistance = 0;
    TileAssignment assignment = TileAssignment::Random;
    // With the optimal assignment: every tile used at least this often, as far as the cells allow.
    int32_t minUses = 0;
    TileMatch match = TileMatch::Signature;
    double detailWeight = kDetailWeight;
};

// Matches every cell of `grid` against the session's tiles in the order of MatchingOrder and
// returns the grid with the tiles its cells got (the placement the composition paints); the
// chosen tiles' UseCount is raised. The label (given alone or with the bar) shows "FindTiles"
// with the highest tile index; the bar runs 1..100 over the cells. Throws Cancelled when the
// session's cancel flag is set, after at most a row's worth of further cells (the use counts
// then hold the cells matched so far).
CellGrid FindTiles(Session& session, CellGrid grid, int32_t useLimit, TileShape shape,
                   const Progress& progress = {}, std::optional<uint64_t> seed = std::nullopt);
CellGrid FindTiles(Session& session, CellGrid grid, int32_t useLimit, TileShape shape,
                   const Progress& progress, const MatchingOptions& options);

}  // namespace pixadra
