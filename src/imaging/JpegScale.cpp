#include "imaging/JpegScale.h"

#include <cstdint>

namespace pixadra {

int JpegScaledSide(int side, int denominator) {
    return static_cast<int>((int64_t{side} + denominator - 1) / denominator);
}

int SmallestJpegScale(int width, int height, const std::function<bool(int width, int height)>& bigEnough) {
    for (const int denominator : kJpegScaleDenominators) {
        if (bigEnough(JpegScaledSide(width, denominator), JpegScaledSide(height, denominator)))
            return denominator;
    }
    return 1;
}

}  // namespace pixadra
