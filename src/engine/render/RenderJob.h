#pragma once
// The render job: one call from the input picture and the chosen databases to the mosaic file
// (BMP, PNG, TIFF or JPEG), its sources table and the preview.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/likeness/LikenessReport.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/BandComposition.h"
#include "imaging/MosaicFormat.h"
#include "imaging/PreviewImage.h"
#include "imaging/RowConsumer.h"
#include "imaging/TileShape.h"
#include "support/AtomicFileWriter.h"
#include "support/File.h"
#include "support/Progress.h"
#include "support/SystemInfo.h"

namespace pixadra {

struct Session;

enum class RenderOutcome {
    Previewed,   // written, and shown in the preview
    Unreadable,  // written, but the preview could not be made (the job has said so)
    Declined,    // refused or declined at a question before anything was written
    Cancelled,   // stopped by the session's cancel flag: nothing written, earlier files whole
};

struct RenderResult {
    RenderOutcome outcome = RenderOutcome::Declined;
    // The mosaic's file: the requested name, with ".bmp" appended unless it ends in a mosaic
    // format's extension (MosaicOutputName); the requested name as it is when the job declined.
    std::string outputPath;
    // The likeness figures once the mosaic is written, when the request asked for them.
    std::optional<LikenessFigures> likeness;
};

struct RenderRequest {
    std::string inputPath;
    int32_t inputWidth = 0;  // recorded when the picture was chosen
    int32_t inputHeight = 0;
    // The mosaic's name as chosen; the format follows its extension (MosaicFormatOfName), and
    // the result gives its final form.
    std::string outputPath;
    std::string databaseFolder;  // ends in "/"
    std::vector<std::string> databaseNames;
    int32_t tileCount = 1000;
    int32_t tileWidth = 28;
    int32_t tileHeight = 21;
    int32_t useLimit = 5;
    TileShape shape = TileShape::Landscape;
    bool sourcesTable = false;
    // Fixed seed for matching; without one, matching is seeded from the clock.
    bool hasSeed = false;
    uint64_t seed = 0;
    // Where the memory check reads the available memory in bytes (tests fix the figure).
    std::function<int64_t()> availableMemory = AvailableMemory;
    // The renames that put the mosaic and its table into place (tests make one fail, or end the
    // process there).
    FileRenamer rename = File::TryRename;
    int dpi = 0;       // print resolution written into the file; 0: none (a BMP keeps 3780 px/m)
    int quality = 90;  // JPEG
    int64_t bigTiffThreshold = kBigTiffThreshold;
    BandOptions bands;
    // Where a JPEG's pixels are kept losslessly for a later cross-fade (LosslessCopy.h); empty:
    // nowhere.
    std::string cacheFolder = {};
    // More consumers of the composed rows, top to bottom (a report, a check); they see every row
    // before the files are put in place.
    std::vector<RowConsumer*> rowConsumers = {};

    // Likeness controls; each off (0, Random) gives the mosaic of a render without it.
    int32_t minDistance = 0;  // no tile twice within this many columns and rows
    TileAssignment assignment = TileAssignment::Random;
    int32_t minUses = 0;          // with the optimal assignment: every tile at least this often
    int32_t colorCorrection = 0;  // percent, 0 to 100 (see ColorCorrection)
    // The detail matching loads (or computes once) the tiles' inner detail from each database's
    // detail file (TileDetails.h); it takes the random order only.
    TileMatch match = TileMatch::Signature;
    double detailWeight = kDetailWeight;
    // The likeness figures: measured when asked or when reportPath is given, which receives
    // them as JSON (written beside it and renamed into place, after the mosaic).
    bool measureLikeness = false;
    std::string reportPath;
};

// Bytes the band-wise render of a width x height mosaic of tiles `tileHeight` pixels high
// holds at its peak: the band, the writer's own rows, and the tile cache (at most the budget or
// one band's tiles, whichever is more, and never more than the mosaic's own pixels).
int64_t BandRenderMemory(int64_t width, int64_t height, int tileHeight, MosaicFormat format,
                         int64_t tileCacheBytes = kDefaultTileCacheBytes);

// Runs the job and says how it ended and under which name the mosaic was written. The warnings
// (memory, tile supply) are asked through ShowLanguageDialog. Declined, after an information
// message and before the picture is read, a database loaded or a file written, when no database
// is given, when the output (or the sources table, when one is wanted) is the input picture
// under any name or cannot be written there, when the likeness report would replace the picture,
// the mosaic or its table or cannot be written, when the input picture no longer loads, when the
// grid would have no cell, or when the mosaic does not fit its format (a BMP past 4 GiB, a JPEG
// past 65500 pixels a side, a format this version cannot write). The mosaic and its sources
// table replace earlier files only when both are written, and together: the table on disk
// always describes the mosaic on disk or is absent (a render without a table removes an earlier
// one). The mosaic is composed and written band by band; the preview is made from the composed
// rows (nothing is read back); Unreadable, after an error message, when it cannot be fitted into
// the preview. Cancelled when the session's cancel flag stops the loading, the matching or the
// composition (each looks at it once per row of tiles or database) or is set before the files
// are put into place; nothing is then written. Errors are thrown (FileError, DecodeError,
// SizeError, ...). Memory: BandRenderMemory; while the likeness is measured, the input picture as
// well. With a minimum distance the tile supply warning is "MinDistanceLeavesCellsEmpty" with the
// most cells that may stay without tile (MostCellsWithoutTile) instead of the usual one.
RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress = {});

}  // namespace pixadra
