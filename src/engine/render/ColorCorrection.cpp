/*
 * Averages colours from a cell's signature or a bitmap, and shifts a tile's colours toward a
 * target. MoveTowardsColor uses ChannelSums to find the tile's mean. From it, it derives one
 * whole-number shift per channel and applies it through per-channel lookup tables.
 */
#include "engine/render/ColorCorrection.h"

#include <algorithm>
#include <array>

#include "support/Rounding.h"

namespace pixadra {
namespace {

// Callers pass a positive count; the result is clamped to 0..255.
uint8_t RoundedMean(int64_t sum, int64_t count) {
    return static_cast<uint8_t>(
        std::clamp<int64_t>(RoundHalfEven(static_cast<long double>(sum) / count), 0, 255));
}

// Channel sums in the bitmap's byte order: blue, green, red.
std::array<int64_t, 3> ChannelSums(const Bitmap& picture) {
    std::array<int64_t, 3> sums{};
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* p = picture.Row(y);
        std::array<int64_t, 3> row{};
        for (int x = 0; x < picture.Width(); ++x, p += 3)
            for (int ch = 0; ch < 3; ++ch) row[ch] += p[ch];
        for (int ch = 0; ch < 3; ++ch) sums[ch] += row[ch];
    }
    return sums;
}

}  // namespace

RgbColor CellMeanColor(const ColorSignature& signature) {
    int64_t sums[3] = {}, count = 0;
    // The signature holds 16 groups of four ints: three channel means, whose low byte is used, and
    // a pixel count, with negative counts taken as 0.
    for (int k = 0; k < 16; ++k) count += std::max(0, signature[k * 4 + 3]);
    for (int k = 0; k < 16; ++k) {
        // When every count is zero, each sub-cell weighs 1 and the total is 16, giving a plain
        // average.
        const int64_t weight = count > 0 ? std::max(0, signature[k * 4 + 3]) : 1;
        for (int ch = 0; ch < 3; ++ch) sums[ch] += weight * (signature[k * 4 + ch] & 0xFF);
    }
    const int64_t total = count > 0 ? count : 16;
    return {RoundedMean(sums[0], total), RoundedMean(sums[1], total), RoundedMean(sums[2], total)};
}

RgbColor MeanColor(const Bitmap& picture) {
    const int64_t count = int64_t{picture.Width()} * picture.Height();
    if (count == 0) return {};
    const std::array<int64_t, 3> sums = ChannelSums(picture);
    // The bitmap's sums are blue, green, red, so index 2 becomes red.
    return {RoundedMean(sums[2], count), RoundedMean(sums[1], count), RoundedMean(sums[0], count)};
}

void MoveTowardsColor(Bitmap& tile, RgbColor target, int percent) {
    const int64_t count = int64_t{tile.Width()} * tile.Height();
    if (percent == 0 || count == 0) return;
    const std::array<int64_t, 3> sums = ChannelSums(tile);
    const int64_t targets[3] = {target.blue, target.green, target.red};
    // percent/100 of (target - sum/count), exactly as a fraction before the one rounding.
    int shift[3];
    for (int ch = 0; ch < 3; ++ch)
        shift[ch] = static_cast<int>(RoundHalfEven(static_cast<long double>(percent) *
                                                   (targets[ch] * count - sums[ch]) / (100.0L * count)));
    // With no shift, the tile's bytes stay untouched.
    if (shift[0] == 0 && shift[1] == 0 && shift[2] == 0) return;
    // One lookup table per channel keeps the row loop to three loads and stores a pixel.
    uint8_t table[3][256];
    for (int ch = 0; ch < 3; ++ch)
        for (int v = 0; v < 256; ++v) table[ch][v] = static_cast<uint8_t>(std::clamp(v + shift[ch], 0, 255));
    for (int y = 0; y < tile.Height(); ++y) {
        uint8_t* p = tile.Row(y);
        for (int x = 0; x < tile.Width(); ++x, p += 3) {
            p[0] = table[0][p[0]];
            p[1] = table[1][p[1]];
            p[2] = table[2][p[2]];
        }
    }
}

}  // namespace pixadra
