#pragma once
// The input picture cut into the grid's cells, each with its colour signature.
#include <cstdint>

#include "engine/session/CellGrid.h"
#include "imaging/Bitmap.h"
#include "imaging/TileShape.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// The grid of `picture`, every cell with its signature and without tile: the first step of a
// render. The session gives only the words of the progress. Throws SizeError when the grid would
// have no cell.
CellGrid AnalysePicture(const Session& session, const Bitmap& picture, int64_t tileCount, TileShape shape,
                        const Progress& progress = {});

}  // namespace pixadra
