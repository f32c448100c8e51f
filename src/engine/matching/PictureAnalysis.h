#pragma once
// The input picture cut into the grid's cells, each with its colour signature.
#include <cstdint>

#include "imaging/Bitmap.h"
#include "imaging/TileShape.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// Replaces the session's grid by the grid of `picture` and fills every cell's signature.
// Throws SizeError when the grid would have no cell.
void AnalysePicture(Session& session, const Bitmap& picture, int64_t tileCount, TileShape shape,
                    const Progress& progress = {});

}  // namespace pixadra
