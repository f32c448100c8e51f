#pragma once
// Quick decoding: libjpeg-turbo decodes a JPEG at 1/2, 1/4 or 1/8 of its size straight from the
// compressed data (a smaller inverse DCT), several times faster than at full size. A picture
// that is shrunk far below its size anyway loses almost nothing by it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/Bitmap.h"

namespace pixadra {

// The scales libjpeg-turbo's reduced inverse DCT offers below full size, as denominators.
inline constexpr int kJpegScaleDenominators[] = {8, 4, 2};

// The side a JPEG of `side` pixels has when decoded at 1/denominator: libjpeg rounds up.
int JpegScaledSide(int side, int denominator);

// Given the picture's full width and height, the denominator (1, 2, 4 or 8) to decode it at.
using JpegScaleChoice = std::function<int(int width, int height)>;

// The largest denominator of 8, 4 and 2 at whose decoded size `bigEnough(width, height)` holds,
// or 1 (full size) when none does.
int SmallestJpegScale(int width, int height, const std::function<bool(int width, int height)>& bigEnough);

// DecodeJpeg at the scale `choose` picks from the picture's full size (none: full size, the
// same pixels as DecodeJpeg); the ceiling applies to the full size. Throws as DecodeJpeg does.
Bitmap DecodeJpegScaled(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                        const JpegScaleChoice& choose);

}  // namespace pixadra
