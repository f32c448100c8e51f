#pragma once
// Baseline JPEG encoding of 24-bit pictures (the stored tiles are quality 90).
#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra {

// The longest side a JPEG file can hold.
constexpr int kMaxJpegSide = 65500;

// A complete JPEG file (baseline, 24-bit colour, 4:2:0). A resolution in dots per inch (1 to
// 65535) goes into the JFIF header's density; 0 leaves libjpeg's 1:1 aspect without a unit.
// Throws SizeError for an empty picture or one beyond JPEG's 65500-pixel sides, DecodeError on
// encoder failure.
std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality = 90, int dotsPerInch = 0);

}  // namespace pixadra
