#pragma once
// One level of a Deep Zoom pyramid as its rows arrive, top to bottom: keeps only the rows of
// the tile row being made (tile size plus the overlap above and below) and hands each tile row
// over as soon as its last row is in.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/deepzoom/DeepZoomLayout.h"

namespace pixadra {

class TileRowBuffer {
  public:
    // Called with the tile row's index and its rows: `rows` points at the level's row
    // layout.TileRect(level, 0, tileRow).y, the rows `stride` bytes apart, and holds every row
    // of that tile row's rectangles.
    using TileRowSink = std::function<void(int tileRow, const uint8_t* rows, std::size_t stride)>;

    TileRowBuffer(const DeepZoomLayout& layout, int level, TileRowSink sink);

    // The level's next row, LevelWidth 24-bit pixels. Throws PixadraError past the last row.
    void AddRow(const uint8_t* row);
    int RowsAdded() const { return rowsAdded_; }
    bool Complete() const { return rowsAdded_ == height_; }
    std::size_t BufferedBytes() const { return buffer_.capacity(); }

  private:
    void StartTileRow(int tileRow);

    const DeepZoomLayout& layout_;
    int level_;
    int height_;
    std::size_t stride_;
    TileRowSink sink_;
    std::vector<uint8_t> buffer_;
    int tileRow_ = 0;
    int firstRow_ = 0;  // the level's row at the start of the buffer
    int endRow_ = 0;    // one past the tile row's last row
    int rowsAdded_ = 0;
};

}  // namespace pixadra
