#include "engine/database/TileDetail.h"

#include <array>
#include <vector>

namespace pixadra {
namespace {

// Quarter k of `length` pixels begins where 4 * position reaches k * length.
int QuarterOf(int position, int length) {
    const int64_t at = int64_t{position} * 4;
    return at < length ? 0 : at < 2 * int64_t{length} ? 1 : at < 3 * int64_t{length} ? 2 : 3;
}

}  // namespace

float TileDetail(const Bitmap& tile) {
    const int width = tile.Width();
    const int height = tile.Height();
    if (width <= 0 || height <= 0) return 0.0f;
    std::vector<int> column(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) column[static_cast<std::size_t>(x)] = QuarterOf(x, width);
    // Sums and sums of squares per sub-cell and channel, in whole numbers (a sub-cell of up to
    // 2^32 / 65025 pixels keeps its squares exact in 64 bits).
    std::array<int64_t, 48> sum{}, squares{};
    std::array<int64_t, 16> count{};
    for (int y = 0; y < height; ++y) {
        const int row = QuarterOf(y, height);
        const uint8_t* p = tile.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const auto k = static_cast<std::size_t>(column[static_cast<std::size_t>(x)] * 4 + row);
            ++count[k];
            for (std::size_t ch = 0; ch < 3; ++ch) {
                sum[k * 3 + ch] += p[ch];
                squares[k * 3 + ch] += int64_t{p[ch]} * p[ch];
            }
        }
    }
    // Per sub-cell, the sum of squared differences to the mean is squares - sum^2 / count.
    double total = 0.0;
    for (std::size_t k = 0; k < 16; ++k) {
        if (count[k] == 0) continue;
        for (std::size_t ch = 0; ch < 3; ++ch) {
            const auto s = static_cast<double>(sum[k * 3 + ch]);
            total += static_cast<double>(squares[k * 3 + ch]) - s * s / static_cast<double>(count[k]);
        }
    }
    return static_cast<float>(total / (static_cast<double>(width) * height));
}

}  // namespace pixadra
