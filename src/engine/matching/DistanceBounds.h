#pragma once
// Lower bounds of the matching distance from colour sums. The distance of a tile to a cell is
// the sum over the 16 sub-cells of the lengths of their colour differences d_k (3-vectors). By
// the triangle inequality, |d_a| + |d_b| >= |d_a + d_b|, so for any grouping of the sub-cells the
// sum over the groups of the length of the group's summed difference is at most the distance:
// one group gives the whole bound (the distance of the colour sums), the four 2 x 2 quarters the
// quarter bound, which is never below the whole bound and never above the distance. A summed
// difference is the difference of the two signatures' colour sums over the group, so a tile's
// bound needs only its 15 sums; and where a tile's sums lie in a box, the distance from the
// cell's sums to the box is at most the distance to the tile's sums: the box bound holds for
// every tile in the box.
//
// In float: sums (at most 16 * 255), their differences and squares are integers below 2^24,
// exact, and so is a quarter's sum of three squares; the whole bound's sum of three squares, each
// root and each of the up to 3 additions of roots rounds by at most 2^-24 relative, so a float
// bound is at most 1 + 3e-7 times the real one. The plain loop's double sum of 16 roots is
// at least 1 - 2e-15 times the real distance. So a float bound is at most 1 + 1e-6 times the
// distance as computed, and 0 when the distance is 0.
#include <array>
#include <cstdint>

#include "engine/session/ColorSignature.h"

namespace pixadra {

// The 16 sub-cell colours of a signature, sub-column outermost, red, green, blue each: the
// packed form.
using SubCellColors = PackedSignature;

// The colours that matching compares: the low byte of each of a signature's values 1 to 3.
SubCellColors SubCellColorsOf(const ColorSignature& signature);
// A loaded tile's signature already is in that form.
inline const SubCellColors& SubCellColorsOf(const PackedSignature& signature) {
    return signature;
}

// The plain loop's distance: the 16 colour distances in sub-cell order, each the double root of
// the exact integer sum of squares, added in double.
double ExactDistance(const SubCellColors& tile, const std::array<int32_t, 48>& cell);

// Colours channel by channel: the red of the 16 sub-cells, then their green, then their blue,
// so that a channel of every sub-cell fills one vector.
struct PlanarColors {
    alignas(16) std::array<uint8_t, 48> values;
};
PlanarColors PlanarOf(const SubCellColors& colors);

// ExactDistance of colours in that form, the same double to the last bit (the 16 integer sums
// of squares are formed side by side, and a vector root rounds as std::sqrt does); or, as soon
// as a partial sum passes `limit`, that partial sum: the whole sum can only be larger still,
// since every root added is at least 0 and rounding keeps the order.
double ExactDistanceUpTo(const PlanarColors& tile, const PlanarColors& cell, double limit);

// Colour sums of a signature, whole and by 2 x 2 quarter.
struct ColorSums {
    alignas(16) std::array<float, 4> total;      // red, green, blue, 0
    alignas(16) std::array<float, 12> quarters;  // [channel][quarter]
};

ColorSums SumsOf(const SubCellColors& colors);

// The box that a group of tiles' colour sums lie in.
struct SumsBox {
    ColorSums low, high;
};

// The larger of the whole and the quarter bound from the cell's sums to the box: at most the
// distance of every tile whose sums lie in the box.
float BoxBound(const SumsBox& box, const ColorSums& cell);

// Quarter sums of up to 16 tiles side by side, for bounding them at once.
constexpr int kBoundLanes = 16;
struct QuarterLanes {
    alignas(16) float sums[12][kBoundLanes];  // [channel * 4 + quarter][lane]
};

// The quarter bound of each of the 16 lanes' tiles.
void QuarterBounds(const QuarterLanes& lanes, const ColorSums& cell, float* bounds);

// What a search minimises: the signature distance, or with `detail` the detail distance (the
// 48 squared differences plus `weight` times the tile's detail; see TileDetail).
struct TileMetric {
    bool detail = false;
    double weight = 0.0;
};

// The detail matching's distance sums squared differences (see TileDetail). Its bounds follow
// from the same sums: the squares of n sub-cells' differences add up to at least the square of
// their summed difference divided by n (Cauchy-Schwarz), so the quarters give the sum over the
// quarters of their summed difference's square over 4, and the whole sums theirs over 16. In
// float every such figure is a whole number or a quarter of one below 2^24: exact.
float SquaredBoxBound(const SumsBox& box, const ColorSums& cell);
void SquaredQuarterBounds(const QuarterLanes& lanes, const ColorSums& cell, float* bounds);
// The exact sum of the 48 squared differences.
int32_t SquaredDifference(const PlanarColors& tile, const PlanarColors& cell);

}  // namespace pixadra
