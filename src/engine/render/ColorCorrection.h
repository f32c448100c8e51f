#pragma once
// Colour correction of a placed tile: its colours moved part of the way from its own mean
// colour towards the mean colour of the cell it covers, so that it keeps its picture but takes
// the cell's tone.
#include <cstdint>

#include "engine/session/ColorSignature.h"
#include "imaging/Bitmap.h"

namespace pixadra {

struct RgbColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// A cell's mean colour from the means its analysis gave its 16 sub-cells, weighted by their
// pixel counts (alike when no count is set); rounded half to even.
RgbColor CellMeanColor(const ColorSignature& signature);

// The mean colour of a 24-bit bitmap, rounded half to even; black for an empty one.
RgbColor MeanColor(const Bitmap& picture);

// Shifts every pixel of the 24-bit `tile` by percent % of (target - the tile's mean colour)
// per channel, the shift rounded half to even and the values clamped to 0..255. Percent 0
// keeps the bytes.
void MoveTowardsColor(Bitmap& tile, RgbColor target, int percent);

}  // namespace pixadra
