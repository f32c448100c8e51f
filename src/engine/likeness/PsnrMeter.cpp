/*
 * Sums squared channel differences between a mosaic, fed in bands of whole tile rows, and its
 * picture, then turns the sum into a PSNR. Each band is box-shrunk from tile pixels to the
 * picture's cell size, so every mosaic cell meets its own area of the picture.
 */
#include "engine/likeness/PsnrMeter.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace pixadra {

// Integer division: a picture 1000 wide in 30 columns gets cells 33 wide, and its last 10 pixel
// columns are never compared.
PsnrMeter::PsnrMeter(const Bitmap& picture, int columns, int rows, TilePixels tile)
    : picture_(picture),
      columns_(columns),
      rows_(rows),
      cellWidth_(columns > 0 ? picture.Width() / columns : 0),
      cellHeight_(rows > 0 ? picture.Height() / rows : 0),
      tile_(tile) {}

void PsnrMeter::AddRows(int32_t firstRow, int32_t endRow, const SourceRows& rows) {
    // Bands must follow each other without gaps, hold at least one pixel row, end on a tile row
    // boundary and stay inside the grid.
    if (firstRow != nextRow_ || endRow <= firstRow || endRow % tile_.height != 0 ||
        endRow > int64_t{rows_} * tile_.height)
        throw std::logic_error("mosaic rows " + std::to_string(firstRow) + " to " + std::to_string(endRow) +
                               " are not the next band of whole tile rows");
    nextRow_ = endRow;
    // Tile rows and cell rows meet at every band's edge, so each band shrinks on its own to the
    // picture rows of its cells.
    const int firstCellRow = firstRow / tile_.height, cellRows = (endRow - firstRow) / tile_.height;
    const int width = columns_ * cellWidth_;
    const Bitmap shrunk =
        BoxResampleRows(columns_ * tile_.width, endRow - firstRow, rows, width, cellRows * cellHeight_);
    for (int y = 0; y < shrunk.Height(); ++y) {
        const uint8_t* a = shrunk.Row(y);
        const uint8_t* b = picture_.Row(firstCellRow * cellHeight_ + y);
        uint64_t row = 0;
        // Interleaved RGB: three bytes a pixel; each squared difference is at most 65025.
        for (int i = 0; i < width * 3; ++i) {
            const int d = a[i] - b[i];
            row += static_cast<uint64_t>(d * d);
        }
        squares_ += row;
    }
}

double PsnrMeter::Psnr() const {
    // No difference at all gives infinity rather than a division by zero.
    if (squares_ == 0) return std::numeric_limits<double>::infinity();
    // The count of compared channel values: 10 by 10 cells of 3 by 3 pixels give 3 × 30 × 30 =
    // 2700.
    const double values = 3.0 * columns_ * cellWidth_ * rows_ * cellHeight_;
    return 10.0 * std::log10(255.0 * 255.0 * values / static_cast<double>(squares_));
}

}  // namespace pixadra
