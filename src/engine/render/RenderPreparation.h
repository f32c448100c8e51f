#pragma once
// The render's picture and its plan: read and decided before a database is loaded.
#include <optional>

#include "engine/render/RenderPlan.h"
#include "engine/render/RenderRequest.h"
#include "imaging/Bitmap.h"
#include "support/Messages.h"

namespace pixadra {

struct Session;

// The input picture (read up to the session's picture ceiling), or nothing after an information
// that says why it does not load.
std::optional<Bitmap> LoadInputPicture(const Session& session, const RenderRequest& request);

// The plan of the render for the picture: the grid, the tiles, the format's limits and the
// memory, as the options page and --dry-run show them. Nothing after the plan's refusal was
// shown or its memory warning answered No.
std::optional<RenderPlan> PlanRenderOrDecline(const Messages& messages, const RenderRequest& request,
                                              const Bitmap& picture);

}  // namespace pixadra
