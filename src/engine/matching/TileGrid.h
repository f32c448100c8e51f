#pragma once
// How a picture is cut into columns and rows of cells.
#include <cstdint>

#include "imaging/TileShape.h"

namespace pixadra {

struct GridSize {
    int32_t Columns = 0;
    int32_t Rows = 0;
};

// Columns and rows of nominal cells for a picture of width x height, tileCount tiles and a
// shape; 0 x 0 when the nominal cell size is 0.
GridSize CalcTileGrid(int64_t width, int64_t height, int64_t tileCount, TileShape shape);

}  // namespace pixadra
