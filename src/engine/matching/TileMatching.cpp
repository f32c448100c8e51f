/*
 * Holds the plain per-cell searches and FindTiles, which numbers the grid's cells column by column
 * and draws a random visiting order from a seed. FindTiles then either hands every cell to the
 * optimal assignment, or visits the cells in that order with PrunedTileMatcher, FastTileMatcher or
 * the plain loops. Every path raises the tiles' UseCount as it places them. With a minimum
 * distance, NearbyTiles masks the tiles already shown close to a cell. Progress updates and stop
 * checks happen through the `matched` callback or the assignment's checkpoint.
 */
#include "engine/matching/TileMatching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "engine/matching/DetailDistance.h"
#include "engine/matching/MatchingOrder.h"
#include "engine/matching/NearbyTiles.h"
#include "engine/matching/OptimalAssignment.h"
#include "engine/matching/PrunedTileMatcher.h"
#include "engine/matching/TilePlacement.h"
#include "engine/session/LoadedTiles.h"
#include "engine/session/Session.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

// A value that is none of the three shapes (a cast from a bad number) stops here, before any
// signature is looked up by it.
void CheckShape(TileShape shape) {
    // Any index past the known shapes throws before a signature array is indexed with it.
    if (ShapeIndex(shape) >= kTileShapes.size()) ThrowUnknownShape(shape);
}

}  // namespace

// Euclidean RGB distance on the low three bytes: (0,0,0) against (3,4,0) gives 5.
double ColorDistance(uint32_t color1, uint32_t color2) {
    const int dr = static_cast<int>(color1 & 0xFF) - static_cast<int>(color2 & 0xFF);
    const int dg = static_cast<int>((color1 >> 8) & 0xFF) - static_cast<int>((color2 >> 8) & 0xFF);
    const int db = static_cast<int>((color1 >> 16) & 0xFF) - static_cast<int>((color2 >> 16) & 0xFF);
    return std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
}

// Each channel is masked to 8 bits; the count stored at index 3 is ignored.
uint32_t SignatureColor(const ColorSignature& signature, int c, int r) {
    const uint32_t red = static_cast<uint32_t>(signature[SignatureIndex(c, r, 0)]) & 0xFF;
    const uint32_t green = static_cast<uint32_t>(signature[SignatureIndex(c, r, 1)]) & 0xFF;
    const uint32_t blue = static_cast<uint32_t>(signature[SignatureIndex(c, r, 2)]) & 0xFF;
    return red | (green << 8) | (blue << 16);
}

uint32_t SignatureColor(const PackedSignature& signature, int c, int r) {
    const auto at = [&](int k) {
        return uint32_t{signature[static_cast<std::size_t>(PackedIndex(c, r, k))]};
    };
    return at(0) | (at(1) << 8) | (at(2) << 16);
}

void FindBestTile(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape) {
    FindBestTile(tiles, cell, useLimit, shape, {});
}

void FindBestTile(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape,
                  std::span<const int32_t> excluded) {
    CheckShape(shape);
    // A fresh choice: a cell matched before must not count a use of its old tile again.
    cell.Found = false;
    // The largest possible sum is 16 * sqrt(3 * 255^2), about 7067, so any allowed tile beats this
    // start value.
    double best = 10000.0;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr) continue;
        const PackedSignature& signature = tile->Signatures[ShapeIndex(shape)];
        double sum = 0.0;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                sum += ColorDistance(SignatureColor(signature, c, r), SignatureColor(cell.Signature, c, r));
        // The strict < keeps the lowest-numbered tile among equal sums; the use limit and the
        // exclusion are checked only for a tile that would win.
        if (sum < best && tile->UseCount < useLimit &&
            !std::binary_search(excluded.begin(), excluded.end(), static_cast<int32_t>(i))) {
            best = sum;
            PlaceTileInCell(cell, static_cast<int32_t>(i), *tile);
        }
    }
    // The use is counted once, after the scan, for the tile placed last.
    if (cell.Found) ++tiles[static_cast<std::size_t>(cell.TileIndex)]->UseCount;
}

void FindBestTileByDetail(LoadedTileList& tiles, TTile& cell, int32_t useLimit, TileShape shape,
                          std::span<const int32_t> excluded, double weight) {
    CheckShape(shape);
    cell.Found = false;
    // Starts at infinity so any finite distance can win; a NaN distance never compares below it.
    double best = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr) continue;
        const double sum = DetailDistance(tile->Signatures[ShapeIndex(shape)],
                                          tile->Detail[ShapeIndex(shape)], cell.Signature, weight);
        if (sum < best && tile->UseCount < useLimit &&
            !std::binary_search(excluded.begin(), excluded.end(), static_cast<int32_t>(i))) {
            best = sum;
            PlaceTileInCell(cell, static_cast<int32_t>(i), *tile);
        }
    }
    if (cell.Found) ++tiles[static_cast<std::size_t>(cell.TileIndex)]->UseCount;
}

CellGrid FindTiles(Session& session, CellGrid grid, int32_t useLimit, TileShape shape,
                   const Progress& progress, std::optional<uint64_t> seed) {
    MatchingOptions options;
    options.seed = seed;
    return FindTiles(session, std::move(grid), useLimit, shape, progress, options);
}

CellGrid FindTiles(Session& session, CellGrid grid, int32_t useLimit, TileShape shape,
                   const Progress& progress, const MatchingOptions& options) {
    CheckShape(shape);
    LoadedTileList& tiles = session.tiles;
    const int columns = GridColumns(grid);
    const int rows = GridRows(grid);
    const int64_t cells = static_cast<int64_t>(columns) * rows;
    // Cell numbers and the visiting order are int32.
    if (cells > INT32_MAX)
        throw SizeError("A grid of " + std::to_string(cells) + " cells is too large to match");

    // A given seed repeats the same visiting order, and with it the same matching.
    MatchRandom random(options.seed ? *options.seed : ClockSeed());
    const std::vector<int32_t> order = MatchingOrder(static_cast<int32_t>(cells), random);

    if (progress.label != nullptr) {
        const std::string highest = std::to_string(static_cast<int64_t>(tiles.size()) - 1);
        progress.label->SetText(
            FormatLanguageWord(session.messages, "GaugeMessages", "FindTiles", {highest}));
        progress.ProcessEvents();
    }

    // Cell numbers run column by column, as the working list was built.
    auto cellAt = [&](int32_t number) -> TTile& {
        // Numbers run column by column: with 10 rows, number 23 is column 2, row 3.
        return grid[static_cast<std::size_t>(number / rows)][static_cast<std::size_t>(number % rows)];
    };
    const long double hundredth = static_cast<long double>(cells) / 100;
    // Every search reports each cell here, so this is where a stop is noticed: after a row's
    // worth of cells (the cells come in random order, not row by row).
    auto matched = [&](std::size_t i) {
        // With 200 cells, i = 0 shows 1 and i = 199 shows 99 + 1 = 100.
        progress.Update(static_cast<int>(Trunc(static_cast<long double>(i) / hundredth)) + 1);
        if ((i + 1) % static_cast<std::size_t>(std::max(columns, 1)) == 0) StopIfCancelled(session);
    };

    // Skipped for an empty grid, which falls through to the loops below and matches nothing.
    if (options.assignment == TileAssignment::Optimal && !order.empty()) {
        std::vector<TTile*> byNumber;
        byNumber.reserve(order.size());
        // Passed in number order, not visiting order; the order is used only by the repair below.
        for (int32_t number = 0; number < static_cast<int32_t>(cells); ++number)
            byNumber.push_back(&cellAt(number));
        // At the solver's checkpoints (a few tens of milliseconds apart) the bar and the label move
        // and a stop is noticed.
        const TileMetric metric{options.match == TileMatch::Detail, options.detailWeight};
        AssignmentOptions solving{.threads = options.threads, .metric = metric};
        int shown = -1;
        solving.checkpoint = [&](int percent) {
            // At least 1, so the bar has moved once solving begins.
            progress.Update(std::max(1, percent));
            if (progress.label != nullptr && percent != shown) {
                shown = percent;
                progress.label->SetText(FormatLanguageWord(
                    session.messages, "GaugeMessages", "FindTilesBestAssignment",
                    {std::to_string(cells), std::to_string(tiles.size()), std::to_string(percent)}));
            }
            progress.ProcessEvents();
            StopIfCancelled(session);
        };
        const AssignmentResult assigned =
            AssignTilesOptimally(tiles, byNumber, shape, {useLimit, options.minUses}, solving);
        // Given the minimum uses the assignment reached, which can be below the one asked for when
        // the cells are too few.
        if (options.minDistance > 0)
            RepairMinimumDistance(tiles, byNumber, order, {columns, rows}, shape,
                                  {useLimit, assigned.minUses}, options.minDistance, metric);
        // Run after the fact so the bar reaches 100 and a stop is still noticed.
        for (std::size_t i = 0; i < order.size(); ++i) matched(i);
        progress.End();
        return grid;
    }

    NearbyTiles nearby(columns, rows, options.minDistance);
    const bool byDetail = options.match == TileMatch::Detail;
    // The scan knows only the signature distance: the detail matching takes the tree at any size.
    const bool pruned =
        !options.plainLoop && !order.empty() &&
        (options.search == MatchingSearch::Pruned || byDetail ||
         (options.search == MatchingSearch::Automatic && tiles.size() >= kPrunedSearchMinTiles));
    const TileMetric metric{byDetail, options.detailWeight};
    if (pruned) {
        std::vector<TTile*> visiting;
        visiting.reserve(order.size());
        for (int32_t number : order) visiting.push_back(&cellAt(number));
        PrunedTileMatcher matcher(tiles, shape, useLimit, options.threads, metric);
        // The mask is passed only with a positive distance.
        if (nearby.Distance() > 0) {
            matcher.Match(visiting, matched, &nearby, order);
        } else {
            matcher.Match(visiting, matched);
        }
    } else {
        std::optional<FastTileMatcher> matcher;
        // Built for every run that does not force the plain loop; since the detail metric
        // otherwise takes the tree, on this path it always uses the signature distance.
        if (!options.plainLoop && !order.empty())
            matcher.emplace(tiles, shape, useLimit, options.threads, options.kernel);
        std::vector<int32_t> excluded;
        for (std::size_t i = 0; i < order.size(); ++i) {
            TTile& cell = cellAt(order[i]);
            nearby.Collect(order[i], excluded);
            if (matcher) {
                matcher->Match(cell, excluded);
            } else if (byDetail) {
                FindBestTileByDetail(tiles, cell, useLimit, shape, excluded, options.detailWeight);
            } else {
                FindBestTile(tiles, cell, useLimit, shape, excluded);
            }
            // A cell left without a tile is shown as -1.
            if (nearby.Distance() > 0) nearby.Show(order[i], cell.Found ? cell.TileIndex : -1);
            matched(i);
        }
    }
    progress.End();
    return grid;
}

}  // namespace pixadra
