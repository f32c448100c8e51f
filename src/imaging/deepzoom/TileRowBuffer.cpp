/*
 * Buffers one Deep Zoom level's rows, only enough for one tile row, and hands them to the sink
 * when the tile row's last row arrives. Each row is copied to its offset from the buffer's first
 * level row. StartTileRow then slides the rows shared with the next tile row to the front, so the
 * caller passes each row once.
 */
#include "imaging/deepzoom/TileRowBuffer.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "support/Errors.h"

namespace pixadra {

TileRowBuffer::TileRowBuffer(const DeepZoomLayout& layout, int level, TileRowSink sink)
    : layout_(layout),
      level_(level),
      height_(layout.LevelHeight(level)),
      stride_(static_cast<std::size_t>(layout.LevelWidth(level)) * 3),
      sink_(std::move(sink)) {
    // Room for a tile and both overlaps: TileSize 254 and Overlap 1 give 256 rows, but a level
    // only 100 rows high needs just 100.
    const int rows = std::min(height_, layout.TileSize() + 2 * layout.Overlap());
    buffer_.resize(static_cast<std::size_t>(rows) * stride_);
    // Sets firstRow_ and endRow_ for tile row 0 before any row arrives; nothing is kept there.
    StartTileRow(0);
}

void TileRowBuffer::StartTileRow(int tileRow) {
    tileRow_ = tileRow;
    const PixelRect rect = layout_.TileRect(level_, 0, tileRow);
    // The rows the previous tile row shares with this one (its lower overlap and this one's
    // upper) stay: move them to the front.
    const int kept = tileRow == 0 ? 0 : endRow_ - rect.y;
    if (kept > 0) {
        std::memmove(buffer_.data(), buffer_.data() + static_cast<std::size_t>(rect.y - firstRow_) * stride_,
                     static_cast<std::size_t>(kept) * stride_);
    }
    firstRow_ = rect.y;
    endRow_ = rect.y + rect.height;
}

void TileRowBuffer::AddRow(const uint8_t* row) {
    if (rowsAdded_ >= height_) {
        throw PixadraError("Level " + std::to_string(level_) + " of the zoomable picture has only " +
                           std::to_string(height_) + " rows");
    }
    std::memcpy(buffer_.data() + static_cast<std::size_t>(rowsAdded_ - firstRow_) * stride_, row, stride_);
    ++rowsAdded_;
    if (rowsAdded_ < endRow_) return;
    sink_(tileRow_, buffer_.data(), stride_);
    // After the last tile row no new one starts, so a further AddRow throws at the check above.
    if (rowsAdded_ < height_) StartTileRow(tileRow_ + 1);
}

}  // namespace pixadra
