#pragma once
// The render's tiles: the chosen databases loaded into the session, which keeps them for the
// matching and the next render.
#include "engine/render/RenderPlan.h"
#include "engine/render/RenderRequest.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// Replaces the session's tiles by those of the request's databases, in their order (with each
// database's detail for the detail matching), then asks the plan's tile supply warning; false
// when it was answered No. Throws Cancelled when the session's cancel flag is set before a
// database.
bool LoadRenderTiles(Session& session, const RenderRequest& request, const RenderPlan& plan,
                     const Progress& progress);

}  // namespace pixadra
