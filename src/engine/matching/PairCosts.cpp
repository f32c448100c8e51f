/*
 * Fills a cell-by-tile cost matrix in three stages. First the tiles' 16 sub-cell colours are
 * copied into planes, one per sub-cell and channel. Then the cells are cut into steps of about
 * 2^22 pairs, and each step's cells are split between the team's parts as contiguous ranges. Each
 * cell adds up its per-tile distances over the 16 sub-cells and turns them into costs through
 * MeanColorTree::CostOf. Parts only write their own rows, so no locking is needed, and `between`
 * runs on the calling thread after every step.
 */
#include "engine/matching/PairCosts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/matching/MeanColorTree.h"
#include "engine/matching/TileMatching.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

// Four columns by four rows of sub-cells per signature, which sets how many planes there are.
constexpr int kSubCells = 16;

// Byte `channel` of a packed colour, counted from the low byte; SignatureColor puts red there,
// then green, then blue.
int Channel(uint32_t color, int channel) {
    return static_cast<int>((color >> (8 * channel)) & 0xFF);
}

}  // namespace

std::vector<int32_t> PairCosts(const LoadedTileList& tiles, std::span<const int32_t> tileIndex,
                               std::span<TTile* const> cells, TileShape shape, TileMetric metric,
                               WorkerTeam& team, const std::function<void()>& between) {
    const std::size_t tileCount = tileIndex.size();
    // planes[(k * 3 + channel) * tileCount + t]: sub-cell k (column by column) of tile t
    std::vector<int32_t> planes(static_cast<std::size_t>(kSubCells) * 3 * tileCount);
    // Each plane holds one value per tile side by side, so the inner loops below read it with unit
    // stride. With 1000 tiles, the green of sub-cell c=1, r=2 (k=6) starts at (6*3+1)*1000 =
    // 19000.
    for (std::size_t t = 0; t < tileCount; ++t) {
        const auto& signature = tiles[static_cast<std::size_t>(tileIndex[t])]->Signatures[ShapeIndex(shape)];
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                const uint32_t color = SignatureColor(signature, c, r);
                for (int channel = 0; channel < 3; ++channel)
                    planes[(static_cast<std::size_t>(c * 4 + r) * 3 + static_cast<std::size_t>(channel)) *
                               tileCount +
                           t] = Channel(color, channel);
            }
    }
    // Copied once and read only with the detail metric.
    std::vector<float> details(tileCount);
    for (std::size_t t = 0; t < tileCount; ++t)
        details[t] = tiles[static_cast<std::size_t>(tileIndex[t])]->Detail[ShapeIndex(shape)];
    std::vector<int32_t> costs(cells.size() * tileCount);
    // With 1000 tiles a step is 4194304/1000 = 4194 cells. It is never below the number of parts,
    // and with no tiles max(1, ...) avoids a division by zero.
    const std::size_t parts = static_cast<std::size_t>(team.Parts());
    // A step of a few million pairs, so that `between` comes every few tens of milliseconds.
    const std::size_t step =
        std::max<std::size_t>(parts, (std::size_t{1} << 22) / std::max<std::size_t>(1, tileCount));
    for (std::size_t first = 0; first < cells.size(); first += step) {
        const std::size_t end = std::min(cells.size(), first + step);
        team.Run([&](int part) {
            const std::size_t p = static_cast<std::size_t>(part);
            // Scratch for each part, allocated once per Run and cleared for every cell.
            std::vector<double> sums(tileCount);
            std::vector<int32_t> squares(tileCount);
            // Splits the step's cells by the part's share of the range: 10 cells over 4 parts give
            // 0..2, 2..5, 5..7 and 7..10, so every cell falls in exactly one part.
            for (std::size_t cell = first + (end - first) * p / parts;
                 cell < first + (end - first) * (p + 1) / parts; ++cell) {
                std::fill(sums.begin(), sums.end(), 0.0);
                std::fill(squares.begin(), squares.end(), 0);
                // Columns outer and rows inner, the same order as FindBestTile's loop, so the
                // double sums add up in the same sequence and give the same costs.
                for (int c = 0; c < 4; ++c)
                    for (int r = 0; r < 4; ++r) {
                        const uint32_t color = SignatureColor(cells[cell]->Signature, c, r);
                        const std::size_t k = static_cast<std::size_t>(c * 4 + r) * 3;
                        const int32_t* red = planes.data() + k * tileCount;
                        const int32_t* green = red + tileCount;
                        const int32_t* blue = green + tileCount;
                        const int32_t cr = Channel(color, 0), cg = Channel(color, 1), cb = Channel(color, 2);
                        // Integer squares suffice here: 16 sub-cells of at most 3 * 255^2 reach
                        // 3121200, well inside int32.
                        if (metric.detail) {
                            for (std::size_t t = 0; t < tileCount; ++t) {
                                const int32_t dr = red[t] - cr, dg = green[t] - cg, db = blue[t] - cb;
                                squares[t] += dr * dr + dg * dg + db * db;
                            }
                        } else {
                            for (std::size_t t = 0; t < tileCount; ++t) {
                                const int32_t dr = red[t] - cr, dg = green[t] - cg, db = blue[t] - cb;
                                sums[t] += std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
                            }
                        }
                    }
                int32_t* row = costs.data() + cell * tileCount;
                if (metric.detail) {
                    // As DetailDistance adds them: the exact squares, then the weighted detail.
                    for (std::size_t t = 0; t < tileCount; ++t)
                        row[t] = static_cast<int32_t>(MeanColorTree::CostOf(
                            static_cast<double>(squares[t]) + metric.weight * static_cast<double>(details[t]),
                            metric));
                } else {
                    for (std::size_t t = 0; t < tileCount; ++t)
                        row[t] = static_cast<int32_t>(MeanColorTree::CostOf(sums[t]));
                }
            }
        });
        // Called only after Run has returned, so a throw from it never leaves workers mid-step.
        if (between) between();
    }
    return costs;
}

}  // namespace pixadra
