#pragma once
// A tile's colour signature, from its picture.
#include "engine/session/ColorSignature.h"
#include "imaging/Bitmap.h"

namespace pixadra {

// Sums of red, green and blue and the pixel count of each of the 4 x 4 sub-cells (quarters
// of Round(width / 4) and Round(height / 4), the last ones taking the rest). Throws SizeError
// for a bitmap whose sums do not fit 32 bits.
void TileSignature(const Bitmap& bitmap, ColorSignature& signature);

// The packed form stored in the index: each sub-cell's mean colour, black for empty sub-cells.
PackedSignature PackedTileSignature(const Bitmap& bitmap);

}  // namespace pixadra
