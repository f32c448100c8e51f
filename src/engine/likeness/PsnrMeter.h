#pragma once
// How alike a mosaic is to its picture: the peak signal-to-noise ratio between the part of the
// picture that the grid covers and the mosaic area-averaged to that part's size, over every
// 8-bit channel value. It takes the mosaic's rows band by band as they are composed, so the
// mosaic never has to be held whole for it.
#include <cstdint>

#include "imaging/Bitmap.h"
#include "imaging/Resampling.h"
#include "imaging/TileShape.h"

namespace pixadra {

class PsnrMeter {
  public:
    // `picture` (kept by reference) is cut into columns x rows cells of its width / columns by
    // its height / rows pixels; in the mosaic each cell is a tile of `tile` pixels.
    PsnrMeter(const Bitmap& picture, int columns, int rows, TilePixels tile);

    // Mosaic rows firstRow .. endRow - 1, the bands in order from the top, each ending on a
    // whole tile row. Throws std::logic_error for a band out of order or cut inside a tile row.
    void AddRows(int32_t firstRow, int32_t endRow, const SourceRows& rows);

    // In dB once every row was given; +infinity when the two are equal.
    double Psnr() const;

  private:
    const Bitmap& picture_;
    int columns_;
    int rows_;
    int cellWidth_;
    int cellHeight_;
    TilePixels tile_;
    int32_t nextRow_ = 0;
    uint64_t squares_ = 0;
};

}  // namespace pixadra
