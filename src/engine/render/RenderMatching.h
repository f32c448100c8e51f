#pragma once
// The render's matching: the analysed grid's cells get their tiles as the request chooses them.
#include "engine/matching/TileMatching.h"
#include "engine/render/RenderRequest.h"
#include "engine/session/CellGrid.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// The matching controls of the request (seed, minimum distance, assignment, least uses, what
// tiles are matched by).
MatchingOptions MatchingOptionsOf(const RenderRequest& request);

// The analysed grid with the tiles of the session its cells got (FindTiles): the placement the
// composition paints and the sources table names.
CellGrid MatchTiles(Session& session, const RenderRequest& request, CellGrid analysed,
                    const Progress& progress);

}  // namespace pixadra
