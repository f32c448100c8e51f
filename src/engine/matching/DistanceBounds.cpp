#include "engine/matching/DistanceBounds.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixadra {
namespace {

int QuarterOf(int k) {  // sub-cell k = column * 4 + row
    return (k / 8) * 2 + (k % 4) / 2;
}

}  // namespace

SubCellColors SubCellColorsOf(const ColorSignature& signature) {
    SubCellColors colors;
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch)
            colors[k * 3 + ch] = static_cast<uint8_t>(signature[k * 4 + ch] & 0xFF);
    return colors;
}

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
    auto squaredGap = [](const float* low, const float* high, const float* at) {
        const __m128 q = _mm_load_ps(at);
        const __m128 gap = _mm_max_ps(
            _mm_max_ps(_mm_sub_ps(_mm_load_ps(low), q), _mm_sub_ps(q, _mm_load_ps(high))), _mm_setzero_ps());
        return _mm_mul_ps(gap, gap);
    };
    const float* low = box.low.quarters.data();
    const float* high = box.high.quarters.data();
    const float* at = cell.quarters.data();
    // One vector per channel, a quarter per lane.
    const __m128 quarterSquares =
        _mm_add_ps(_mm_add_ps(squaredGap(low, high, at), squaredGap(low + 4, high + 4, at + 4)),
                   squaredGap(low + 8, high + 8, at + 8));
    alignas(16) float quarters[4], total[4];
    _mm_store_ps(quarters, _mm_sqrt_ps(quarterSquares));
    _mm_store_ps(total, squaredGap(box.low.total.data(), box.high.total.data(), cell.total.data()));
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

void QuarterBounds(const QuarterLanes& lanes, const ColorSums& cell, float* bounds) {
    const std::array<float, 12>& at = cell.quarters;
#if defined(__SSE2__)
    for (int lane = 0; lane < kBoundLanes; lane += 4) {
        __m128 bound = _mm_setzero_ps();
        for (int q = 0; q < 4; ++q) {
            __m128 squares = _mm_setzero_ps();
            for (int ch = 0; ch < 3; ++ch) {
                const int d = ch * 4 + q;
                const __m128 diff = _mm_sub_ps(_mm_load_ps(&lanes.sums[d][lane]), _mm_set1_ps(at[d]));
                squares = _mm_add_ps(squares, _mm_mul_ps(diff, diff));
            }
            bound = _mm_add_ps(bound, _mm_sqrt_ps(squares));
        }
        _mm_store_ps(bounds + lane, bound);
    }
#else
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

}  // namespace pixadra
