#pragma once
// The render job: one call from the input picture and the chosen databases to the mosaic BMP,
// its sources table and the preview.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "imaging/PreviewImage.h"
#include "imaging/TileShape.h"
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
    // The mosaic's file: the requested name, with ".bmp" appended unless it ends in it
    // (case-insensitive); the requested name as it is when the job declined.
    std::string outputPath;
};

struct RenderRequest {
    std::string inputPath;
    int32_t inputWidth = 0;  // recorded when the picture was chosen
    int32_t inputHeight = 0;
    std::string outputPath;      // the mosaic's name as chosen; the result gives its final form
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
};

// Runs the job and says how it ended and under which name the mosaic was written. The warnings
// (memory, tile supply) are asked through ShowLanguageDialog. Declined, after an information message and
// before anything is loaded or written, when no database is given, when the input picture no
// longer loads, when the grid would have no cell, or when the mosaic would not fit a BMP file's
// 32-bit fields. The mosaic and its sources table replace earlier files only when both are
// written. The preview is made from the mosaic in memory (nothing is read back); Unreadable,
// after an error message, when it cannot be fitted into the preview. Cancelled when the session's
// cancel flag stops the loading, the matching or the composition (each looks at it once per row
// of tiles or database) or is set before the files are put into place. Errors are thrown
// (FileError, DecodeError, SizeError, ...). Memory: the mosaic's block (4 bytes a pixel) and a
// tile in flight per core.
RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress = {});

}  // namespace pixadra
