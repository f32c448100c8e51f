#pragma once
// A tile's inner detail: how much its pixels differ from their sub-cell's mean colour. A busy
// tile adds that much squared error wherever it is placed, which its signature cannot show, so
// the detail matching weighs it in beside the signature (DetailDistance).
#include <cstdint>

#include "imaging/Bitmap.h"

namespace pixadra {

// The tile size, in pixels, at which a tile's detail is measured (32 x 24 for a landscape
// tile): fixed, so that one detail serves every tile size of the mosaic.
inline constexpr int64_t kDetailReferenceArea = 768;

// The mean over the bitmap's pixels of the squared colour difference (red, green and blue
// added) to the mean colour of the pixel's sub-cell; the sub-cells are cut as a cell's are
// (quarters of real width). 0 for an empty bitmap.
float TileDetail(const Bitmap& tile);

}  // namespace pixadra
