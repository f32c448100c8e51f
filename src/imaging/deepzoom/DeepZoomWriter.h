#pragma once
// Writes a zoomable mosaic from its rows, top to bottom, in bounded memory: the Deep Zoom
// pyramid NAME.dzi with its tiles NAME_files/LEVEL/COLUMN_ROW.jpg (every level from the full
// picture down to 1 x 1 pixel), and the page NAME.html that shows it in a browser, with a copy
// of the viewer library in NAME_files/viewer/.
//
// Each level keeps only the rows of the tile row it is making (DeepZoomLayout, TileRowBuffer),
// and each smaller level is made from the rows of the level above as they arrive, by 2 x 2 box
// averages (HalveRows), so the whole picture is never in memory: about twice
// (tile size + 2 x overlap) rows of the full width are.
//
// Everything is written into a hidden staging folder beside the target and comes into place
// whole with Publish() (DeepZoomStaging says how); a writer destroyed before that leaves
// nothing behind.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/deepzoom/DeepZoomLayout.h"
#include "imaging/deepzoom/DeepZoomStaging.h"

namespace pixadra {

class TileRowBuffer;
class WorkerTeam;

struct DeepZoomOptions {
    int quality = 90;                // JPEG quality of the tiles, 1 to 100
    int dotsPerInch = 0;             // print resolution in every tile's JFIF header, 1 to 65535; 0: none
    int tileSize = 254;              // 254 + 2 x 1 overlap = 256-pixel tiles inside the picture
    int overlap = 1;                 // pixels each tile shares with its neighbours, 0 to tileSize
    int threads = 0;                 // tiles encoded at once; 0: one per core
    std::string viewerLibrary = {};  // the viewer folder to copy; empty: the one the program brings
};

class DeepZoomWriter {
  public:
    // A pyramid of a width x height picture under `target` (NAME.dzi). Checks everything it can
    // before any work: throws SizeError for a size or option out of range, FileError when the
    // name does not end in ".dzi", the viewer library is missing or the staging folder cannot
    // be made.
    DeepZoomWriter(const std::string& target, int width, int height, const DeepZoomOptions& options = {});
    // Removes everything not yet published.
    ~DeepZoomWriter();
    DeepZoomWriter(const DeepZoomWriter&) = delete;
    DeepZoomWriter& operator=(const DeepZoomWriter&) = delete;

    // The next `count` rows of the picture, top to bottom: width 24-bit pixels each (blue,
    // green, red), `stride` bytes apart. Throws PixadraError past the last row; FileError or
    // DecodeError when a tile cannot be written. After an error the writer takes nothing more.
    void AddRows(const uint8_t* rows, std::size_t stride, int count);
    // Finishes the pyramid, the description and the page in the staging folder. Throws
    // PixadraError when rows are missing.
    void Complete();
    // Completes when needed, then puts the mosaic in place of the old one (if any). `hook` is
    // for tests (DeepZoomStaging::Publish).
    void Publish(const DeepZoomStaging::StepHook& hook = {});
    // Publish() in its two halves (DeepZoomStaging): the new mosaic in place, then the old one
    // removed, so that what belongs beside the mosaic can come into place between them.
    void Commit();
    void CleanUp();

    const DeepZoomLayout& Layout() const { return layout_; }
    int RowsAdded() const { return rowsAdded_; }
    // The bytes of picture rows the writer holds now.
    std::size_t BufferedBytes() const;
    // What a writer of a width x height picture holds at most: its rows, and a tile and its
    // JPEG stream for each thread. Throws SizeError like the constructor.
    static int64_t MemoryNeed(int width, int height, const DeepZoomOptions& options = {});

  private:
    struct Level;

    void AddRow(int level, const uint8_t* row);
    void WriteTileRow(int level, int tileRow, const uint8_t* rows, std::size_t stride);
    void WriteFile(const std::string& relative, const void* data, std::size_t size) const;
    void Guarded(const std::function<void()>& work);

    DeepZoomLayout layout_;
    DeepZoomOptions options_;
    std::string viewerLibrary_;
    std::string target_;
    DeepZoomStaging staging_;
    std::vector<std::unique_ptr<Level>> levels_;
    std::unique_ptr<WorkerTeam> team_;
    int rowsAdded_ = 0;
    bool completed_ = false;
    bool failed_ = false;
};

}  // namespace pixadra
