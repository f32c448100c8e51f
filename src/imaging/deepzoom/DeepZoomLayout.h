#pragma once
// The arithmetic of a Deep Zoom pyramid: levels from 1 x 1 pixel (level 0) up to the full
// picture (the top level), each half the size of the one above, rounded up; every level cut
// into square tiles that carry `overlap` extra pixels on each side that has a neighbour.
#include <cstdint>

namespace pixadra {

// A rectangle of pixels of one level.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

class DeepZoomLayout {
  public:
    // Throws SizeError for a picture without pixels, a tile size below 1 or an overlap outside
    // 0..tileSize.
    DeepZoomLayout(int width, int height, int tileSize, int overlap);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int TileSize() const { return tileSize_; }
    int Overlap() const { return overlap_; }

    // ceil(log2(max(width, height))): the full picture's level; there are TopLevel() + 1 levels.
    int TopLevel() const { return topLevel_; }
    // ceil(width / 2^(TopLevel() - level)), and so for the height.
    int LevelWidth(int level) const;
    int LevelHeight(int level) const;
    int Columns(int level) const;
    int Rows(int level) const;
    // The pixels of tile (column, row) of a level, overlap included.
    PixelRect TileRect(int level, int column, int row) const;
    // Every tile of every level.
    int64_t TileCount() const;

  private:
    int width_, height_, tileSize_, overlap_;
    int topLevel_ = 0;
};

}  // namespace pixadra
