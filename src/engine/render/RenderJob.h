#pragma once
// The render job: one call from the input picture and the chosen databases to the mosaic file
// (BMP, PNG, TIFF or JPEG), its sources table and the preview.
#include <optional>
#include <string>

#include "engine/likeness/LikenessReport.h"
#include "engine/render/RenderPlan.h"
#include "engine/render/RenderRequest.h"
#include "engine/session/CellGrid.h"
#include "imaging/PreviewImage.h"
#include "support/Progress.h"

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
    // The mosaic's cells with the tiles they got, once the mosaic is written (to name a cell's
    // tile or describe the mosaic afterwards); empty when nothing was written.
    CellGrid grid;
};

// Runs the job and says how it ended, under which name the mosaic was written and what its
// cells got. The steps hand their results on as values: the targets are chosen, the picture
// read and the render planned, the databases loaded into the session (which keeps the tiles),
// the picture analysed into a grid, the grid's cells matched with tiles, the placed grid
// composed, and the files put in place; the session keeps nothing of one render's grid. The
// warnings (memory, tile supply) are asked through ShowLanguageDialog. Declined, after an
// information message and before the picture is read, a database loaded or a file written, when
// no database is given, when the output (or the sources table, when one is wanted) is the input
// picture under any name or cannot be written there, when the likeness report would replace the
// picture, the mosaic or its table or cannot be written, when the input picture no longer loads,
// or when the plan of the render refuses it (PlanRender: no cell, or a mosaic that does not fit
// its format). The plan's memory warning is asked before the databases are loaded, its tile
// supply warning after. The mosaic and its sources table replace earlier files only when both
// are written, and together: the table on disk
// always describes the mosaic on disk or is absent (a render without a table removes an earlier
// one). The mosaic is composed and written band by band; the preview is made from the composed
// rows (nothing is read back); Unreadable, after an error message, when it cannot be fitted into
// the preview. Cancelled when the session's cancel flag stops the loading, the matching or the
// composition (each looks at it once per row of tiles or database) or is set before the files
// are put into place; nothing is then written. Errors are thrown (FileError, DecodeError,
// SizeError, ...). Memory: the plan's memoryNeed; while the likeness is measured, the input
// picture as well.
RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress = {});

}  // namespace pixadra
