#include "imaging/Orientation.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace pixadra {

namespace {

// Reverses the order of the pixels of one row.
void MirrorRow(uint8_t* row, int width) {
    for (int left = 0, right = width - 1; left < right; ++left, --right) {
        std::swap_ranges(row + left * 3, row + left * 3 + 3, row + right * 3);
    }
}

void FlipRows(Bitmap& bitmap) {
    const std::size_t stride = bitmap.Stride();
    std::vector<uint8_t> spare(stride);
    for (int top = 0, bottom = bitmap.Height() - 1; top < bottom; ++top, --bottom) {
        std::memcpy(spare.data(), bitmap.Row(top), stride);
        std::memcpy(bitmap.Row(top), bitmap.Row(bottom), stride);
        std::memcpy(bitmap.Row(bottom), spare.data(), stride);
    }
}

// Orientations 5 to 8: every row of the upright picture is a column of the stored one. Row y
// of the result takes stored column `column(y)`, read top-down or bottom-up. The work goes in
// square blocks, so that the columns read stay in the cache while their rows are written.
constexpr int kBlock = 64;

Bitmap Transposed(const Bitmap& stored, int orientation) {
    const int width = stored.Height(), height = stored.Width();
    Bitmap upright(width, height);
    const bool columnFromRight = orientation == 7 || orientation == 8;
    const bool bottomUp = orientation == 6 || orientation == 7;
    const std::ptrdiff_t step = bottomUp ? -static_cast<std::ptrdiff_t>(stored.Stride())
                                         : static_cast<std::ptrdiff_t>(stored.Stride());
    for (int top = 0; top < height; top += kBlock) {
        const int bottom = std::min(height, top + kBlock);
        for (int left = 0; left < width; left += kBlock) {
            const int right = std::min(width, left + kBlock);
            for (int y = top; y < bottom; ++y) {
                const int column = columnFromRight ? height - 1 - y : y;
                const int firstRow = bottomUp ? width - 1 - left : left;
                const uint8_t* source = stored.Row(firstRow) + static_cast<std::size_t>(column) * 3;
                uint8_t* target = upright.Row(y) + static_cast<std::size_t>(left) * 3;
                for (int x = left; x < right; ++x, target += 3, source += step) {
                    target[0] = source[0];
                    target[1] = source[1];
                    target[2] = source[2];
                }
            }
        }
    }
    return upright;
}

}  // namespace

void TurnUpright(Bitmap& bitmap, int orientation) {
    if (bitmap.Empty()) return;
    switch (orientation) {
        case 2:
            for (int y = 0; y < bitmap.Height(); ++y) MirrorRow(bitmap.Row(y), bitmap.Width());
            break;
        case 3:
            FlipRows(bitmap);
            for (int y = 0; y < bitmap.Height(); ++y) MirrorRow(bitmap.Row(y), bitmap.Width());
            break;
        case 4:
            FlipRows(bitmap);
            break;
        case 5:
        case 6:
        case 7:
        case 8:
            bitmap = Transposed(bitmap, orientation);
            break;
        default:
            break;
    }
}

}  // namespace pixadra
