#pragma once
// Reads the full-size picture of a zoomable mosaic back from its tiles, row by row, top to
// bottom, in bounded memory: one tile row of the top level at a time (tile size rows of the
// full width).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/PictureCeiling.h"
#include "imaging/deepzoom/DeepZoomLayout.h"

namespace pixadra {

class WorkerTeam;

class DeepZoomReader {
  public:
    // Reads the description `dziPath` (NAME.dzi; the tiles are in NAME_files/ beside it).
    // Throws FileError when it cannot be read, DecodeError when it describes no pyramid of JPEG
    // tiles, SizeError when a tile row of its full width (held while it is read) has more than
    // `ceiling` pixels. `threads`: tiles decoded at once; 0: one per core.
    explicit DeepZoomReader(const std::string& dziPath, int threads = 0,
                            int64_t ceiling = kDefaultPictureCeiling);
    ~DeepZoomReader();
    DeepZoomReader(const DeepZoomReader&) = delete;
    DeepZoomReader& operator=(const DeepZoomReader&) = delete;

    const DeepZoomLayout& Layout() const { return layout_; }
    int Width() const { return layout_.Width(); }
    int Height() const { return layout_.Height(); }
    int RowsRead() const { return rowsRead_; }

    // Copies the next `count` rows (Width() 24-bit pixels each: blue, green, red) into `rows`,
    // `stride` bytes apart. Throws PixadraError past the last row, FileError for a tile that
    // cannot be read, DecodeError for one that does not decode to its size; each names the tile.
    void ReadRows(uint8_t* rows, std::size_t stride, int count);
    // The bytes of picture rows the reader holds.
    std::size_t BufferedBytes() const { return band_.capacity(); }

  private:
    void LoadTileRow(int tileRow);

    std::string dziPath_;
    std::string tiles_;  // NAME_files/TOPLEVEL/
    DeepZoomLayout layout_;
    std::unique_ptr<WorkerTeam> team_;
    std::vector<uint8_t> band_;  // the tile row's pixels without the overlap
    int loadedTileRow_ = -1;
    int rowsRead_ = 0;
};

}  // namespace pixadra
