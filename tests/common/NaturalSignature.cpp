/*
 * Makes a random colour signature that changes smoothly, as photographs do: each channel has a
 * base value, across and down slopes in −30..30, and noise in −10..10 on every sub-cell, clamped
 * to 0..255.
 */
#include "common/NaturalSignature.h"

#include <algorithm>

namespace pixadra::testing {

ColorSignature NaturalSignature(std::mt19937& rng) {
    ColorSignature signature{};
    int base[3], across[3], down[3];
    for (int ch = 0; ch < 3; ++ch) {
        base[ch] = static_cast<int>(rng() % 256);
        across[ch] = static_cast<int>(rng() % 61) - 30;
        down[ch] = static_cast<int>(rng() % 61) - 30;
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int ch = 0; ch < 3; ++ch) {
                // Column 0 gets −across/2 and column 3 gets +across: for across 30 the offsets are
                // −15, 0, 15, 30.
                const int v = base[ch] + across[ch] * (c - 1) / 2 + down[ch] * (r - 1) / 2 +
                              static_cast<int>(rng() % 21) - 10;
                signature[SignatureIndex(c, r, ch)] = std::clamp(v, 0, 255);
            }
    return signature;
}

}  // namespace pixadra::testing
