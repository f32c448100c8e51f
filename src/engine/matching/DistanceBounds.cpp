/*
 * Computes matching distances and their lower bounds from sub-cell colours. A signature is first
 * cut to its low-byte colours, then either kept interleaved for the plain distance, made planar so
 * that one SSE2 vector holds one channel of all 16 sub-cells, or summed into whole and quarter
 * colour sums for the bounds. The root-sum bounds sit below ExactDistance, and the squared ones
 * sit below SquaredDifference. Each SSE2 path has a scalar loop under #else for builds without
 * SSE2.
 */
#include "engine/matching/DistanceBounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixadra {
namespace {

// Maps sub-cell k to its 2 x 2 quarter as column half * 2 + row half: k / 8 is 0 for columns 0-1
// and 1 for columns 2-3, and k % 4 is the row. For example, k = 13 (column 3, row 1) gives 1 * 2 +
// 0, which is quarter 2.
int QuarterOf(int k) {  // sub-cell k = column * 4 + row
    return (k / 8) * 2 + (k % 4) / 2;
}

}  // namespace

// Each sub-cell holds four signature values; only the first three are copied, masked to their low
// byte, so the fourth never enters matching.
SubCellColors SubCellColorsOf(const ColorSignature& signature) {
    SubCellColors colors;
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch)
            colors[k * 3 + ch] = static_cast<uint8_t>(signature[k * 4 + ch] & 0xFF);
    return colors;
}

// Sub-cell k's red, green and blue sit at k*3 to k*3+2 in both arrays. Each integer sum of three
// squares is exact before its root, and the roots are added in sub-cell order, the order
// ExactDistanceUpTo keeps.
double ExactDistance(const SubCellColors& tile, const std::array<int32_t, 48>& cell) {
    double sum = 0.0;
    for (int k = 0; k < 16; ++k) {
        const int dr = tile[k * 3] - cell[k * 3];
        const int dg = tile[k * 3 + 1] - cell[k * 3 + 1];
        const int db = tile[k * 3 + 2] - cell[k * 3 + 2];
        sum += std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
    }
    return sum;
}

// Turns interleaved colours into channel planes: value k*3+ch moves to ch*16+k. For example,
// sub-cell 5's green (index 16) goes to 21.
PlanarColors PlanarOf(const SubCellColors& colors) {
    PlanarColors planar;
    for (std::size_t k = 0; k < 16; ++k)
        for (std::size_t ch = 0; ch < 3; ++ch) planar.values[ch * 16 + k] = colors[k * 3 + ch];
    return planar;
}

#if defined(__SSE2__)
namespace {

// An aligned load: `values` is 16-byte aligned and each plane starts a multiple of 16 bytes in, so
// channel 0, 1 or 2 fills exactly one vector.
__m128i LoadChannel(const PlanarColors& colors, int channel) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(colors.values.data() + channel * 16));
}

// The 16 sub-cells' sums of the three squared channel gaps, four sub-cells a vector, in order.
// Red and green go side by side in 16 bits, so that one multiply-add squares and adds them;
// blue beside a 0 the same way. Gaps are at most 255, so every figure is exact.
void SquaredGaps(const __m128i (&gap)[3], __m128i (&squares)[4]) {
    const __m128i zero = _mm_setzero_si128();
    // Interleaving red bytes with green bytes gives r0 g0 r1 g1 and so on, for sub-cells 0-7 (lo)
    // and 8-15 (hi); blue is interleaved with zeros in the same way.
    const __m128i redGreen[2] = {_mm_unpacklo_epi8(gap[0], gap[1]), _mm_unpackhi_epi8(gap[0], gap[1])};
    const __m128i blue[2] = {_mm_unpacklo_epi8(gap[2], zero), _mm_unpackhi_epi8(gap[2], zero)};
    for (int half = 0; half < 2; ++half) {
        // Widening those byte pairs with zero gives 16-bit words r, g, r, g for four sub-cells per
        // vector, so madd of a vector with itself yields r*r + g*g in each 32-bit lane.
        const __m128i rg[2] = {_mm_unpacklo_epi8(redGreen[half], zero),
                               _mm_unpackhi_epi8(redGreen[half], zero)};
        // Blue's byte pairs already read as 16-bit words b; pairing each one with a zero word
        // makes madd yield b*b + 0, lined up with the red-green lanes. Vector half * 2 + j then
        // holds sub-cells 4 * (half * 2 + j) onward.
        const __m128i b[2] = {_mm_unpacklo_epi16(blue[half], zero), _mm_unpackhi_epi16(blue[half], zero)};
        for (int j = 0; j < 2; ++j)
            squares[half * 2 + j] = _mm_add_epi32(_mm_madd_epi16(rg[j], rg[j]), _mm_madd_epi16(b[j], b[j]));
    }
}

}  // namespace
#endif

double ExactDistanceUpTo(const PlanarColors& tile, const PlanarColors& cell, double limit) {
#if defined(__SSE2__)
    __m128i gap[3];
    for (int ch = 0; ch < 3; ++ch) {
        const __m128i a = LoadChannel(tile, ch);
        const __m128i b = LoadChannel(cell, ch);
        // Saturating subtraction in both directions leaves the gap in one result and 0 in the
        // other, so OR joins them without leaving 8 bits. For example, 10 and 250 give 0 | 240.
        gap[ch] = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));  // |a - b|, exact
    }
    __m128i squares[4];
    SquaredGaps(gap, squares);
    double sum = 0.0;
    for (const __m128i& four : squares) {
        alignas(16) double roots[4];
        // _mm_cvtepi32_pd converts only the two low 32-bit lanes, so the group's first two
        // sub-cells are rooted here; the unpack on the next line moves the upper two down.
        _mm_store_pd(roots, _mm_sqrt_pd(_mm_cvtepi32_pd(four)));
        _mm_store_pd(roots + 2, _mm_sqrt_pd(_mm_cvtepi32_pd(_mm_unpackhi_epi64(four, four))));
        // Added one by one in sub-cell order, as the plain loop adds them.
        sum += roots[0];
        sum += roots[1];
        sum += roots[2];
        sum += roots[3];
        // The limit is tested only after each group of four, so a returned partial sum always
        // covers 4, 8, 12 or 16 sub-cells.
        if (sum > limit) return sum;
    }
    return sum;
#else
    double sum = 0.0;
    for (std::size_t k = 0; k < 16; ++k) {
        int squares = 0;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const int d = tile.values[ch * 16 + k] - cell.values[ch * 16 + k];
            squares += d * d;
        }
        sum += std::sqrt(static_cast<double>(squares));
        // The checks fall at k = 3, 7, 11 and 15, the same points as the vector path, so both
        // builds stop at the same partial sum for the same limit.
        if (k % 4 == 3 && sum > limit) return sum;
    }
    return sum;
#endif
}

// Each quarter sum adds 4 sub-cells (at most 1020) and each total adds 16 (at most 4080); total[3]
// stays 0 from the value initialisation.
ColorSums SumsOf(const SubCellColors& colors) {
    ColorSums sums{};
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch) {
            sums.total[ch] += colors[k * 3 + ch];
            sums.quarters[ch * 4 + QuarterOf(k)] += colors[k * 3 + ch];
        }
    return sums;
}

float BoxBound(const SumsBox& box, const ColorSums& cell) {
#if defined(__SSE2__)
    // Squared distance, lane by lane, from a cell sum to the box interval [low, high]: 0 inside
    // it, otherwise the overshoot squared. For low 100, high 200 and cell 250, the gap is
    // max(-150, 50, 0) = 50, which squares to 2500.
    auto squaredGap = [](const float* low, const float* high, const float* at) {
        const __m128 q = _mm_load_ps(at);
        const __m128 gap = _mm_max_ps(
            _mm_max_ps(_mm_sub_ps(_mm_load_ps(low), q), _mm_sub_ps(q, _mm_load_ps(high))), _mm_setzero_ps());
        return _mm_mul_ps(gap, gap);
    };
    // All loads are aligned: the arrays are declared alignas(16), and offsets of 4 and 8 floats
    // step by 16 bytes, so each vector holds one channel's four quarters.
    const float* low = box.low.quarters.data();
    const float* high = box.high.quarters.data();
    const float* at = cell.quarters.data();
    // One vector per channel, a quarter per lane.
    const __m128 quarterSquares =
        _mm_add_ps(_mm_add_ps(squaredGap(low, high, at), squaredGap(low + 4, high + 4, at + 4)),
                   squaredGap(low + 8, high + 8, at + 8));
    alignas(16) float quarters[4], total[4];
    _mm_store_ps(quarters, _mm_sqrt_ps(quarterSquares));
    // The fourth lane of the total vector is squared with the rest, but only lanes 0-2 are added
    // below.
    _mm_store_ps(total, squaredGap(box.low.total.data(), box.high.total.data(), cell.total.data()));
    // Either bound alone lies below every distance in the box, so the larger one is kept. The
    // quarter roots are added pairwise here, while the loop below adds them in quarter order.
    return std::max((quarters[0] + quarters[1]) + (quarters[2] + quarters[3]),
                    std::sqrt(total[0] + total[1] + total[2]));
#else
    auto gap = [](float low, float high, float at) { return std::max({low - at, at - high, 0.0f}); };
    float quarters = 0.0f;
    for (int q = 0; q < 4; ++q) {
        float squares = 0.0f;
        for (int ch = 0; ch < 3; ++ch) {
            const int d = ch * 4 + q;
            const float g = gap(box.low.quarters[d], box.high.quarters[d], cell.quarters[d]);
            squares += g * g;
        }
        quarters += std::sqrt(squares);
    }
    float total = 0.0f;
    for (int ch = 0; ch < 3; ++ch) {
        const float g = gap(box.low.total[ch], box.high.total[ch], cell.total[ch]);
        total += g * g;
    }
    return std::max(quarters, std::sqrt(total));
#endif
}

// In the SSE2 build, `bounds` is written with aligned stores, so it must be 16-byte aligned and
// hold 16 floats. Each 64-byte row of `lanes.sums` keeps the loads at lanes 0, 4, 8 and 12
// aligned.
void QuarterBounds(const QuarterLanes& lanes, const ColorSums& cell, float* bounds) {
    const std::array<float, 12>& at = cell.quarters;
#if defined(__SSE2__)
    // Quarter by quarter over all 16 lanes in four registers each, so that each of the cell's
    // sums is broadcast once and nothing goes through memory.
    static_assert(kBoundLanes == 16);
    __m128 b0 = _mm_setzero_ps(), b1 = b0, b2 = b0, b3 = b0;
    for (int q = 0; q < 4; ++q) {
        // s0 to s3 gather one quarter's sum of three squared channel gaps for lanes 0-3, 4-7, 8-11
        // and 12-15. They restart at zero each quarter so that the root is taken per quarter, as
        // the bound requires.
        __m128 s0 = _mm_setzero_ps(), s1 = s0, s2 = s0, s3 = s0;
        for (int ch = 0; ch < 3; ++ch) {
            const int d = ch * 4 + q;
            const __m128 cellSum = _mm_set1_ps(at[static_cast<std::size_t>(d)]);
            const float* row = lanes.sums[d];
            const auto square = [&](int lane) {
                const __m128 diff = _mm_sub_ps(_mm_load_ps(row + lane), cellSum);
                return _mm_mul_ps(diff, diff);
            };
            s0 = _mm_add_ps(s0, square(0));
            s1 = _mm_add_ps(s1, square(4));
            s2 = _mm_add_ps(s2, square(8));
            s3 = _mm_add_ps(s3, square(12));
        }
        // Each quarter's root is added to its lane's running bound, quarters in order from 0 to 3.
        b0 = _mm_add_ps(b0, _mm_sqrt_ps(s0));
        b1 = _mm_add_ps(b1, _mm_sqrt_ps(s1));
        b2 = _mm_add_ps(b2, _mm_sqrt_ps(s2));
        b3 = _mm_add_ps(b3, _mm_sqrt_ps(s3));
    }
    _mm_store_ps(bounds, b0);
    _mm_store_ps(bounds + 4, b1);
    _mm_store_ps(bounds + 8, b2);
    _mm_store_ps(bounds + 12, b3);
#else
    // Same order as the vector path: channels are summed inside a quarter, then the quarter roots
    // are added from 0 to 3, for each lane in turn.
    for (int lane = 0; lane < kBoundLanes; ++lane) {
        float bound = 0.0f;
        for (int q = 0; q < 4; ++q) {
            float squares = 0.0f;
            for (int ch = 0; ch < 3; ++ch) {
                const float diff = lanes.sums[ch * 4 + q][lane] - at[ch * 4 + q];
                squares += diff * diff;
            }
            bound += std::sqrt(squares);
        }
        bounds[lane] = bound;
    }
#endif
}

// Unlike BoxBound, this takes no roots: the twelve quarter gaps are squared and added, then scaled
// by 1/4 (four sub-cells per quarter), and the totals' by 1/16 (sixteen per total).
float SquaredBoxBound(const SumsBox& box, const ColorSums& cell) {
    auto gap = [](float low, float high, float at) { return std::max({low - at, at - high, 0.0f}); };
    float quarters = 0.0f;
    for (std::size_t d = 0; d < 12; ++d) {
        const float g = gap(box.low.quarters[d], box.high.quarters[d], cell.quarters[d]);
        quarters += g * g;
    }
    float total = 0.0f;
    for (std::size_t ch = 0; ch < 3; ++ch) {
        const float g = gap(box.low.total[ch], box.high.total[ch], cell.total[ch]);
        total += g * g;
    }
    // A quarter whose summed red gap is 8 gives 64 * 0.25 = 16, exactly what four sub-cells each 2
    // apart give, which is the equality case of the bound.
    return std::max(quarters * 0.25f, total * 0.0625f);
}

// Zeroes all 16 bounds first because it adds into the caller's array. Unlike QuarterBounds, it has
// no SSE2 path and no alignment need.
void SquaredQuarterBounds(const QuarterLanes& lanes, const ColorSums& cell, float* bounds) {
    const std::array<float, 12>& at = cell.quarters;
    for (int lane = 0; lane < kBoundLanes; ++lane) bounds[lane] = 0.0f;
    for (std::size_t d = 0; d < 12; ++d)
        for (int lane = 0; lane < kBoundLanes; ++lane) {
            const float diff = lanes.sums[d][lane] - at[d];
            bounds[lane] += diff * diff;
        }
    // The quarter factor is applied once at the end; multiplying by 0.25 is exact in float.
    for (int lane = 0; lane < kBoundLanes; ++lane) bounds[lane] *= 0.25f;
}

// The vector path reuses the gap and square steps of ExactDistanceUpTo, then folds the four
// vectors into one figure. That figure is at most 48 * 255^2 = 3,121,200, well inside int32.
int32_t SquaredDifference(const PlanarColors& tile, const PlanarColors& cell) {
#if defined(__SSE2__)
    __m128i gap[3];
    for (int ch = 0; ch < 3; ++ch) {
        const __m128i a = LoadChannel(tile, ch);
        const __m128i b = LoadChannel(cell, ch);
        gap[ch] = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    }
    __m128i squares[4];
    SquaredGaps(gap, squares);
    const __m128i four =
        _mm_add_epi32(_mm_add_epi32(squares[0], squares[1]), _mm_add_epi32(squares[2], squares[3]));
    // Adds the upper two lanes onto the lower two, then adds lane 1 onto lane 0 through the
    // shuffle, so lane 0 holds the total that _mm_cvtsi128_si32 reads.
    const __m128i two = _mm_add_epi32(four, _mm_unpackhi_epi64(four, four));
    return _mm_cvtsi128_si32(_mm_add_epi32(two, _mm_shuffle_epi32(two, 1)));
#else
    // Integer sums are exact, so walking the planar values in plain order gives the same figure as
    // the vector path.
    int32_t squares = 0;
    for (std::size_t d = 0; d < 48; ++d) {
        const int diff = tile.values[d] - cell.values[d];
        squares += diff * diff;
    }
    return squares;
#endif
}

}  // namespace pixadra
