#pragma once
// The preview of a finished mosaic, made from the whole mosaic in memory: the same pixels as
// reading the written BMP back and fitting it, without a second copy of the mosaic. The benchmarks
// weigh it against reading the file back.
#include "engine/render/BigBmp.h"
#include "imaging/Bitmap.h"

namespace pixadra {

// FitIntoBox of the mosaic's picture; false (target untouched) when it cannot be fitted.
bool FitMosaicIntoBox(const TBigBmp& mosaic, Bitmap& target, int boxWidth, int boxHeight);

}  // namespace pixadra
