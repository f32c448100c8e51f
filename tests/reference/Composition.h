#pragma once
// The whole mosaic composed in memory: the matched cell grid becomes the mosaic BMP, every cell a
// block filled with its tile cut to the shape and scaled to the tile size. The program composes
// band by band (ComposeMosaicInBands); the tests and benchmarks measure that against this.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/session/CellGrid.h"
#include "imaging/Resampling.h"
#include "imaging/TileShape.h"
#include "support/Progress.h"

namespace pixadra {

struct CompositionOptions {
    int threads = 0;  // 0: as many as the machine has cores
    // The one-thread reference: every cell's tile read, decoded, scaled and set pixel by pixel
    // in turn. The default decodes each distinct tile once, on several threads, and fills all
    // of its cells; the file is byte for byte the same.
    bool decodeEveryCell = false;
    // Each placed tile's colours moved this many percent of the way from its mean colour
    // towards its cell's (see ColorCorrection); 0 places the tiles as they are.
    int colorCorrection = 0;
    // Given the mosaic's rows once they are composed, from the top in bands of whole tile rows
    // (rows firstRow .. endRow - 1; rows(y) is row firstRow + y in blue, green, red bytes).
    std::function<void(int32_t firstRow, int32_t endRow, const SourceRows& rows)> rowsComposed = {};
};

class TBigBmp;
struct Session;

// Composes the matched grid (the cells with the tiles matching gave them) into a mosaic of
// Columns x tile width by Rows x tile height pixels (cells without tile stay white) and returns
// it; the session gives the words, the picture ceiling and the cancel flag. `save` writes it
// while the progress still shows the composition. Fails as CreatePicture does, before `save` is
// called; also throws Cancelled, before `save`, when the session's cancel flag is set (checked
// per column of cells, or per tile on several threads).
std::unique_ptr<TBigBmp> ComposeMosaic(const Session& session, const CellGrid& grid, int64_t targetArea,
                                       TileShape shape, const std::string& databaseFolder,
                                       const std::function<void(const TBigBmp&)>& save,
                                       const Progress& progress = {}, const CompositionOptions& options = {});

// Composes the matched grid into a mosaic of Columns x tile width by Rows x tile height pixels
// (cells without tile stay white) and saves it as `outputFile`, written beside it and renamed
// into place. Throws SizeError before allocating when the mosaic or the tile size is not
// possible; FileError for a missing data file, and DamagedTileError (naming the tile by its
// number and picture as the edit page lists it) for a tile that cannot be read, decoded or
// scaled; either ends the composition with the output file as it was.
void CreatePicture(const Session& session, const CellGrid& grid, const std::string& outputFile,
                   int64_t targetArea, TileShape shape, const std::string& databaseFolder,
                   const Progress& progress = {}, const CompositionOptions& options = {});

}  // namespace pixadra
