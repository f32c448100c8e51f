// The search may skip a tile only on a bound that never exceeds the tile's distance as the
// plain loop computes it. Checked where the bounds are tight (every difference in a quarter
// pointing the same way, so the quarter bound equals the distance), where they are loose, at the
// largest sums, and for boxes around groups of tiles.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "common/NaturalSignature.h"
#include "engine/matching/DistanceBounds.h"

namespace pixadra {
namespace {

std::array<int32_t, 48> AsCell(const SubCellColors& colors) {
    std::array<int32_t, 48> cell{};
    std::copy(colors.begin(), colors.end(), cell.begin());
    return cell;
}

// The whole bound: the length of the difference of the colour sums.
double WholeBound(const ColorSums& a, const ColorSums& b) {
    double squares = 0;
    for (int ch = 0; ch < 3; ++ch) squares += std::pow(a.total[ch] - b.total[ch], 2);
    return std::sqrt(squares);
}

float QuarterBoundOf(const SubCellColors& tile, const ColorSums& cell) {
    QuarterLanes lanes{};
    const ColorSums sums = SumsOf(tile);
    for (int d = 0; d < 12; ++d) lanes.sums[d][0] = sums.quarters[d];
    alignas(16) float bounds[kBoundLanes];
    QuarterBounds(lanes, cell, bounds);
    return bounds[0];
}

// Sub-cell k is column k / 4, row k % 4; its quarter is (column / 2) * 2 + row / 2.
SubCellColors Shifted(SubCellColors colors, const std::vector<std::array<int, 4>>& shifts) {
    for (const auto& [k, dr, dg, db] : shifts) {
        colors[k * 3] = static_cast<uint8_t>(colors[k * 3] + dr);
        colors[k * 3 + 1] = static_cast<uint8_t>(colors[k * 3 + 1] + dg);
        colors[k * 3 + 2] = static_cast<uint8_t>(colors[k * 3 + 2] + db);
    }
    return colors;
}

TEST(DistanceBoundsTest, BoundsNeverExceedTheDistanceAndTheQuarterBoundIsNeverBelowTheWholeOne) {
    std::mt19937 rng(23);
    SubCellColors middle{};
    middle.fill(128);
    SubCellColors black{}, white{};
    white.fill(255);
    std::vector<std::pair<SubCellColors, SubCellColors>> pairs = {
        {black, white},    // the largest sums and distance: the whole sums' squares exceed 2^24
        {middle, middle},  // equal: every bound 0
        // Tight: within each quarter the differences point the same way.
        {middle, Shifted(middle, {{0, 1, 0, 0}, {1, 1, 0, 0}, {4, 1, 0, 0}, {5, 1, 0, 0}})},
        {middle, Shifted(middle, {{10, 0, 0, 16}})},
        {middle, Shifted(middle, {{2, 3, 4, 0}, {3, 6, 8, 0}, {15, -5, 0, 12}})},
        // Loose: opposite differences in one quarter cancel in its sum.
        {middle, Shifted(middle, {{0, 9, 0, 0}, {5, -9, 0, 0}})},
    };
    for (int i = 0; i < 2000; ++i) {
        SubCellColors a = SubCellColorsOf(testing::NaturalSignature(rng));
        SubCellColors b = SubCellColorsOf(testing::NaturalSignature(rng));
        if (i % 3 == 0) b = Shifted(a, {{static_cast<int>(rng() % 16), static_cast<int>(rng() % 3), 0, 1}});
        pairs.emplace_back(a, b);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [tile, cellColors] = pairs[i];
        const ColorSums cell = SumsOf(cellColors);
        const double distance = ExactDistance(tile, AsCell(cellColors));
        const float quarter = QuarterBoundOf(tile, cell);
        const std::string what = "pair " + std::to_string(i) + " distance " + std::to_string(distance);
        EXPECT_LE(quarter, distance * (1 + 1e-6)) << what;
        EXPECT_GE(quarter, WholeBound(SumsOf(tile), cell) * (1 - 1e-6)) << what;
        if (distance == 0) {
            EXPECT_EQ(quarter, 0.0f) << what;
        }
        // The box of one tile bounds as its quarter bound does.
        const ColorSums sums = SumsOf(tile);
        EXPECT_FLOAT_EQ(BoxBound({sums, sums}, cell), quarter) << what;
        if (i < 5) {  // all but the loose pair
            EXPECT_GE(quarter, distance * (1 - 1e-6)) << what << ": the quarter bound is tight here";
        }
    }
}

TEST(DistanceBoundsTest, TheVectorDistanceIsThePlainLoopsToTheLastBitAndStopsOnlyPastItsLimit) {
    std::mt19937 rng(11);
    SubCellColors black{}, white{};
    white.fill(255);
    std::vector<std::pair<SubCellColors, SubCellColors>> pairs = {
        {black, white}, {white, black}, {white, white}};
    for (int i = 0; i < 3000; ++i) {
        SubCellColors a, b;
        for (auto& v : a) v = static_cast<uint8_t>(rng());
        for (auto& v : b) v = static_cast<uint8_t>(i % 2 == 0 ? rng() : rng() % 4);
        pairs.emplace_back(a, i % 3 == 0 ? SubCellColorsOf(testing::NaturalSignature(rng)) : b);
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const auto& [tile, cell] = pairs[i];
        const double plain = ExactDistance(tile, AsCell(cell));
        const double vector =
            ExactDistanceUpTo(PlanarOf(tile), PlanarOf(cell), std::numeric_limits<double>::infinity());
        EXPECT_EQ(vector, plain) << "pair " << i;
        // A limit at the distance never stops the sum; one below it gives a partial sum above it.
        EXPECT_EQ(ExactDistanceUpTo(PlanarOf(tile), PlanarOf(cell), plain), plain) << "pair " << i;
        if (plain > 0) {
            const double below = plain / 2;
            const double partial = ExactDistanceUpTo(PlanarOf(tile), PlanarOf(cell), below);
            EXPECT_GT(partial, below) << "pair " << i;
            EXPECT_LE(partial, plain) << "pair " << i;
        }
    }
}

TEST(DistanceBoundsTest, ABoxBoundsEveryTileInsideIt) {
    std::mt19937 rng(5);
    for (int group = 0; group < 200; ++group) {
        std::vector<SubCellColors> tiles;
        const SubCellColors base = SubCellColorsOf(testing::NaturalSignature(rng));
        for (int i = 0; i < 1 + group % 16; ++i)
            tiles.push_back(group % 2 == 0 ? SubCellColorsOf(testing::NaturalSignature(rng))
                                           : Shifted(base, {{static_cast<int>(rng() % 16), 1, -1, 0}}));
        SumsBox box{SumsOf(tiles[0]), SumsOf(tiles[0])};
        for (const SubCellColors& tile : tiles) {
            const ColorSums sums = SumsOf(tile);
            for (int d = 0; d < 12; ++d) {
                box.low.quarters[d] = std::min(box.low.quarters[d], sums.quarters[d]);
                box.high.quarters[d] = std::max(box.high.quarters[d], sums.quarters[d]);
            }
            for (int d = 0; d < 3; ++d) {
                box.low.total[d] = std::min(box.low.total[d], sums.total[d]);
                box.high.total[d] = std::max(box.high.total[d], sums.total[d]);
            }
        }
        const SubCellColors cellColors =
            group % 4 == 1 ? tiles.back() : SubCellColorsOf(testing::NaturalSignature(rng));
        const ColorSums cell = SumsOf(cellColors);
        const float bound = BoxBound(box, cell);
        for (const SubCellColors& tile : tiles)
            EXPECT_LE(bound, QuarterBoundOf(tile, cell) * (1 + 1e-6)) << "group " << group;
        if (group % 4 == 1) {
            EXPECT_EQ(bound, 0.0f) << "group " << group << ": the cell is in the box";
        }
    }
}

}  // namespace
}  // namespace pixadra
