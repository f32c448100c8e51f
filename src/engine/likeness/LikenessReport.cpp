/*
 * Measures how a matched grid uses its tiles and turns the figures into JSON or a one-line
 * summary. MeasureMatching walks the grid column by column and groups the cells by tile index. It
 * collects each cell's signature distance to its tile. Then it runs ClosestPair over every tile
 * shown more than once, passing the best distance found so far from tile to tile. psnr and
 * byDetail are left at their defaults by MeasureMatching. LikenessJson, WriteLikenessReport and
 * LikenessSummary only format the figures they are given.
 */
#include "engine/likeness/LikenessReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "engine/matching/TileMatching.h"
#include "support/AtomicFileWriter.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// Adds the colour distances of all 16 sub-cells, 4 columns by 4 rows.
double SignatureDistance(const ColorSignature& cell, const PackedSignature& tile) {
    double sum = 0.0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            sum += ColorDistance(SignatureColor(cell, c, r), SignatureColor(tile, c, r));
    return sum;
}

struct CellAt {
    int column;
    int row;
};

// The closest two of one tile's cells (given column by column): a sweep over the columns that
// keeps the cells within the best distance so far, ordered by row.
int64_t ClosestPair(const std::vector<CellAt>& cells, int64_t best) {
    // A multimap because several cells of one tile can share a row.
    std::multimap<int, int> window;  // row -> column
    std::size_t oldest = 0;
    // The sweep needs cells in non-decreasing column order, which MeasureMatching gives by looping
    // columns outside and rows inside.
    for (const CellAt& cell : cells) {
        // A cell at least `best` columns to the left can no longer beat best, since the distance
        // is at least the column difference; best may shrink as the sweep goes.
        while (oldest < cells.size() && cells[oldest].column <= cell.column - best) {
            const auto range = window.equal_range(cells[oldest].row);
            for (auto it = range.first; it != range.second; ++it)
                if (it->second == cells[oldest].column) {
                    window.erase(it);
                    break;
                }
            ++oldest;
        }
        // Rows are never negative, so a window reaching above row 0 starts at -1.
        const int above = static_cast<int>(std::max<int64_t>(int64_t{cell.row} - best, -1));
        // Only rows strictly within best of this cell are looked at.
        for (auto it = window.upper_bound(above); it != window.end() && int64_t{it->first} - cell.row < best;
             ++it)
            best = std::min<int64_t>(
                best, std::max<int64_t>(cell.column - it->second, std::abs(cell.row - it->first)));
        // Inserted after the scan, so a cell is never paired with itself.
        window.emplace(cell.row, cell.column);
    }
    // Returns the incoming best unchanged when this tile has no closer pair.
    return best;
}

std::string Fixed(double value, int decimals) {
    char buffer[64];
    // to_chars ignores the locale, so the text always uses '.' as its decimal point.
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buffer, end);
}

}  // namespace

LikenessFigures MeasureMatching(const CellGrid& grid, const LoadedTileList& tiles, TileShape shape) {
    LikenessFigures figures;
    std::map<int32_t, std::vector<CellAt>> cellsOfTile;
    std::vector<double> distances;
    for (int c = 0; c < GridColumns(grid); ++c)
        for (int r = 0; r < GridRows(grid); ++r) {
            const TTile& cell = grid[c][r];
            ++figures.cells;
            // A cell counts as shown only if it was found and its index names a loaded tile;
            // otherwise it counts as a cell without a tile.
            const bool shown = cell.Found && cell.TileIndex >= 0 &&
                               static_cast<std::size_t>(cell.TileIndex) < tiles.size() &&
                               tiles[static_cast<std::size_t>(cell.TileIndex)];
            if (!shown) {
                ++figures.cellsWithoutTile;
                continue;
            }
            cellsOfTile[cell.TileIndex].push_back({c, r});
            // Compared against the tile's signature for the rendered shape.
            distances.push_back(SignatureDistance(
                cell.Signature,
                tiles[static_cast<std::size_t>(cell.TileIndex)]->Signatures[ShapeIndex(shape)]));
        }
    figures.distinctTiles = static_cast<int64_t>(cellsOfTile.size());
    int64_t closest = INT64_MAX;
    for (const auto& [index, cells] : cellsOfTile) {
        figures.highestUse = std::max<int64_t>(figures.highestUse, static_cast<int64_t>(cells.size()));
        // Tiles used once cannot repeat and are skipped.
        if (cells.size() > 1) closest = ClosestPair(cells, closest);
    }
    // INT64_MAX means no tile repeated; reported as 0.
    figures.closestRepeat = closest == INT64_MAX ? 0 : closest;
    if (!distances.empty()) {
        double sum = 0.0;
        for (double d : distances) sum += d;
        figures.meanDistance = sum / static_cast<double>(distances.size());
        std::sort(distances.begin(), distances.end());
        // n = 10 gives rank 9 (the ninth smallest), n = 11 gives 10, n = 1 gives 1.
        const std::size_t rank = (distances.size() * 9 + 9) / 10;  // ceil(0.9 n)
        figures.distance90 = distances[rank - 1];
        figures.largestDistance = distances.back();
    }
    return figures;
}

std::string LikenessJson(const LikenessFigures& f) {
    std::string json = "{\n";
    // JSON has no infinity, so equal pictures give null.
    json += "  \"psnr_db\": " + (std::isinf(f.psnr) ? std::string("null") : Fixed(f.psnr, 3)) + ",\n";
    json += "  \"cells\": " + std::to_string(f.cells) + ",\n";
    json += "  \"cells_without_tile\": " + std::to_string(f.cellsWithoutTile) + ",\n";
    json += "  \"distinct_tiles\": " + std::to_string(f.distinctTiles) + ",\n";
    json += "  \"highest_use\": " + std::to_string(f.highestUse) + ",\n";
    // Two distinct cells are at least 1 apart, so 0 can only mean no repeat.
    json += "  \"closest_repeat\": " +
            (f.closestRepeat == 0 ? std::string("null") : std::to_string(f.closestRepeat)) + ",\n";
    json += "  \"cell_distance_mean\": " + Fixed(f.meanDistance, 3) + ",\n";
    json += "  \"cell_distance_p90\": " + Fixed(f.distance90, 3) + ",\n";
    json += "  \"cell_distance_max\": " + Fixed(f.largestDistance, 3) + ",\n";
    json += std::string("  \"matching\": \"") + (f.byDetail ? "detail" : "signature") + "\"\n";
    json += "}\n";
    return json;
}

void WriteLikenessReport(const std::string& path, const LikenessFigures& figures) {
    const std::string json = LikenessJson(figures);
    // The whole text is written in one atomic call, so the report file is written in full or not
    // at all.
    WriteWholeFileAtomically(path, json.data(), json.size());
}

std::string LikenessSummary(const Messages& messages, const LikenessFigures& f) {
    // Swaps the '.' from Fixed for the user's separator: with a comma, 17.25 becomes "17,3".
    auto decimal = [&](double value) {
        std::string text = Fixed(value, 1);
        const std::size_t dot = text.find('.');
        if (dot != std::string::npos) text.replace(dot, 1, messages.decimalSeparator);
        return text;
    };
    const std::string summary =
        FormatLanguageWord(messages, "Other", "LikenessSummary",
                           {std::isinf(f.psnr) ? std::string("∞") : decimal(f.psnr),
                            std::to_string(f.cells - f.cellsWithoutTile), std::to_string(f.cells),
                            std::to_string(f.distinctTiles), decimal(f.meanDistance)});
    // A detail-matched render wraps the summary in the "LikenessByDetail" phrase.
    return f.byDetail ? FormatLanguageWord(messages, "Other", "LikenessByDetail", {summary}) : summary;
}

}  // namespace pixadra
