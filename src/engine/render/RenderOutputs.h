#pragma once
// The render's last step: the composed mosaic, its sources table, its lossless copy and the
// likeness report put into place, and the preview shown.
#include <optional>

#include "engine/likeness/LikenessReport.h"
#include "engine/render/RenderComposition.h"
#include "engine/render/RenderRequest.h"
#include "engine/render/RenderTargets.h"
#include "engine/session/CellGrid.h"
#include "imaging/PreviewImage.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// Writes the sources table of the placed grid beside its target when the request wants one;
// then, unless the session's cancel flag is set (Cancelled: the earlier files stay as they
// were), puts the mosaic and its table into place together, then the lossless copy (it names
// the file it belongs to), then writes the likeness report when one is asked for.
void PutOutputsInPlace(const Session& session, const RenderRequest& request, const RenderTargets& targets,
                       ComposedMosaic& composed, const CellGrid& placed,
                       const std::optional<LikenessFigures>& figures, const Progress& progress);

}  // namespace pixadra
