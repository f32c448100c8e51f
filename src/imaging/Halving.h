#pragma once
// Halving a picture by 2 x 2 box averages, a pair of rows at a time.
#include <cstdint>

namespace pixadra {

// ceil(size / 2): the halved size of a side.
inline int HalvedSize(int size) {
    return size / 2 + size % 2;
}

// One row of the half-size picture from two rows of `width` 24-bit pixels (`lower` null for a
// last row without partner): each pixel is the mean of the 2 x 2 block (or of the 2 or 1
// pixels that an odd edge leaves), rounded half up, channel by channel. `halved` receives
// HalvedSize(width) pixels.
void HalveRows(const uint8_t* upper, const uint8_t* lower, int width, uint8_t* halved);

}  // namespace pixadra
