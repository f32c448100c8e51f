#pragma once
// The render's composition: the placed tiles painted band by band into the mosaic's file and
// everything else that takes the composed rows.
#include <memory>
#include <optional>

#include "engine/crossfade/LosslessCopy.h"
#include "engine/render/RenderPlan.h"
#include "engine/render/RenderRequest.h"
#include "engine/render/RenderTargets.h"
#include "engine/session/CellGrid.h"
#include "imaging/Bitmap.h"
#include "imaging/PreviewImage.h"
#include "imaging/RowConsumer.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// The mosaic written in full beside its target, not yet in place, with what its rows gave.
struct ComposedMosaic {
    std::unique_ptr<PictureWriter> file;
    // A JPEG mosaic's lossless copy for the cross-fade, when the request names its folder.
    std::unique_ptr<LosslessCopyWriter> losslessCopy;
    // The rows fitted into the preview; fits is false when they could not be.
    Bitmap preview;
    bool fits = true;
    // Of the composed rows against the picture, when it was given to measure them.
    std::optional<double> psnr;
};

// Composes the placed grid (the cells with their tiles) as the plan sizes it, and hands its rows
// to the mosaic file at the targets' output, the lossless copy, the preview's fitting (when
// `preview` is given), the PSNR against `measured` (when given) and the request's own consumers,
// in that order. The preview comes from the composed rows: the same pixels as the file read
// back. Throws as ComposeMosaicInBands does; the files being written go with their writers.
ComposedMosaic ComposeRenderedMosaic(const Session& session, const RenderRequest& request,
                                     const RenderPlan& plan, const RenderTargets& targets,
                                     const CellGrid& placed, const Bitmap* measured,
                                     const PreviewImage* preview, const Progress& progress);

}  // namespace pixadra
