#pragma once
// pixadra-cli render --dry-run: the plan of the render, printed instead of carried out.
#include "engine/render/RenderRequest.h"

namespace pixadra {
struct Session;
}

namespace pixadra::cli {

// Prints on standard output, one "name: value" a line, what the render of `request` would do:
// the mosaic's name and format with its limits, the grid and tiles, the mosaic's size, the memory
// its band-wise render needs against what is free, the tiles of the databases (their indexes are
// read) and each question the render would ask. Writes no file. Returns the exit status: done
// when the render would start, an error (after the render's own message on standard error) when
// it would be refused.
int PrintRenderPlan(Session& session, const RenderRequest& request);

}  // namespace pixadra::cli
