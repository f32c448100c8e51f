// Colour signatures of stored tiles: sums over 4 x 4 sub-cells whose width and height are the
// rounded quarters of the tile's, the fourth taking whatever remains.
#include "engine/adding/TileSignature.h"

#include <algorithm>
#include <array>
#include <limits>

#include "support/Errors.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

using SubCellSums = std::array<int64_t, 64>;  // SignatureIndex layout, in 64 bits

// Start of each quarter and the end: pixel x lies in quarter q when bounds[q] <= x < bounds[q + 1].
std::array<int, 5> QuarterBounds(int length) {
    // For example, a length of 10 gives 10 / 4 = 2.5, which rounds half-even to 2, so the bounds
    // are 0, 2, 4, 6, 10 and the last quarter takes 4 pixels. A length of 2 rounds 0.5 to 0, which
    // leaves the first three quarters empty.
    const auto quarter = static_cast<int64_t>(RoundHalfEven(length / 4.0L));
    std::array<int, 5> bounds{};
    // The min keeps each of the three inner bounds within the length.
    for (int q = 1; q <= 3; ++q) bounds[q] = static_cast<int>(std::min<int64_t>(quarter * q, length));
    bounds[4] = length;
    return bounds;
}

SubCellSums SumSubCells(const Bitmap& bitmap) {
    SubCellSums sums{};
    const std::array<int, 5> columns = QuarterBounds(bitmap.Width());
    const std::array<int, 5> rows = QuarterBounds(bitmap.Height());
    for (int r = 0; r < 4; ++r) {
        for (int y = rows[r]; y < rows[r + 1]; ++y) {
            const uint8_t* row = bitmap.Row(y);
            for (int c = 0; c < 4; ++c) {
                // Each row's part of a sub-cell is summed in 64 bits and then added to that
                // sub-cell's running total.
                uint64_t blue = 0, green = 0, red = 0;
                // Pixels are 3 bytes in blue, green, red order, so a sub-cell's columns span bytes
                // columns[c] * 3 up to columns[c + 1] * 3 of the row.
                const uint8_t* p = row + static_cast<std::size_t>(columns[c]) * 3;
                const uint8_t* end = row + static_cast<std::size_t>(columns[c + 1]) * 3;
                for (; p < end; p += 3) {
                    blue += p[0];
                    green += p[1];
                    red += p[2];
                }
                // The sums are stored red, green, blue in the signature, the reverse of the order
                // in which the bytes are read.
                sums[SignatureIndex(c, r, 0)] += static_cast<int64_t>(red);
                sums[SignatureIndex(c, r, 1)] += static_cast<int64_t>(green);
                sums[SignatureIndex(c, r, 2)] += static_cast<int64_t>(blue);
            }
        }
        for (int c = 0; c < 4; ++c) {
            // Slot 3 of each sub-cell holds its pixel count, the width of its column range times
            // the height of its row range; it is assigned once per band of rows, not summed.
            sums[SignatureIndex(c, r, 3)] =
                static_cast<int64_t>(columns[c + 1] - columns[c]) * (rows[r + 1] - rows[r]);
        }
    }
    return sums;
}

}  // namespace

void TileSignature(const Bitmap& bitmap, ColorSignature& signature) {
    const SubCellSums sums = SumSubCells(bitmap);
    for (std::size_t i = 0; i < sums.size(); ++i) {
        // The sums are made in 64 bits so that an overflow is caught here instead of wrapping. A
        // sub-cell whose channel is 255 throughout passes the 32-bit maximum beyond about 8.4
        // million pixels.
        if (sums[i] > std::numeric_limits<int32_t>::max()) {
            throw SizeError("The colour sums of a picture of " + std::to_string(bitmap.Width()) + " x " +
                            std::to_string(bitmap.Height()) +
                            " pixels do not fit the signature's 32-bit values");
        }
        signature[i] = static_cast<int32_t>(sums[i]);
    }
}

PackedSignature PackedTileSignature(const Bitmap& bitmap) {
    const SubCellSums sums = SumSubCells(bitmap);
    PackedSignature packed{};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const int64_t count = sums[SignatureIndex(c, r, 3)];
            // Skipping leaves the zeros from value-initialisation in place and avoids dividing by
            // a zero count.
            if (count == 0) continue;  // an empty sub-cell is stored black
            for (int k = 0; k < 3; ++k) {
                // The integer division truncates the mean; for example, a sum of 1000 over 3
                // pixels gives 333. A mean of byte values stays within 0..255, so the cast keeps
                // it whole.
                packed[PackedIndex(c, r, k)] = static_cast<uint8_t>(sums[SignatureIndex(c, r, k)] / count);
            }
        }
    }
    return packed;
}

}  // namespace pixadra
