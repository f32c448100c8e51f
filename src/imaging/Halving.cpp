/*
 * Averages 2 x 2 blocks of 24-bit pixels into one output row, with separate paths for a missing
 * lower row and for an odd last column.
 */
#include "imaging/Halving.h"

namespace pixadra {

void HalveRows(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* halved) {
    const int pairs = width / 2;
    if (lower != nullptr) {
        for (int x = 0; x < pairs; ++x) {
            const uint8_t* a = upper + 6 * x;
            const uint8_t* b = lower + 6 * x;
            for (int c = 0; c < 3; ++c)
                halved[3 * x + c] = static_cast<uint8_t>((a[c] + a[c + 3] + b[c] + b[c + 3] + 2) >> 2);
        }
        if (width % 2 != 0) {
            const uint8_t* a = upper + 6 * pairs;
            const uint8_t* b = lower + 6 * pairs;
            for (int c = 0; c < 3; ++c) halved[3 * pairs + c] = static_cast<uint8_t>((a[c] + b[c] + 1) >> 1);
        }
        return;
    }
    for (int x = 0; x < pairs; ++x) {
        const uint8_t* a = upper + 6 * x;
        for (int c = 0; c < 3; ++c) halved[3 * x + c] = static_cast<uint8_t>((a[c] + a[c + 3] + 1) >> 1);
    }
    if (width % 2 != 0) {
        // A lone corner pixel is copied unchanged.
        for (int c = 0; c < 3; ++c) halved[3 * pairs + c] = upper[6 * pairs + c];
    }
}

}  // namespace pixadra
