/*
 * Turns a render request into matching options and runs FindTiles on the analysed grid, which is
 * moved in and comes back with the tiles its cells got.
 */
#include "engine/render/RenderMatching.h"

#include <utility>

#include "engine/session/Session.h"

namespace pixadra {

MatchingOptions MatchingOptionsOf(const RenderRequest& request) {
    MatchingOptions matching;
    matching.seed = request.seed;
    matching.minDistance = request.minDistance;
    matching.assignment = request.assignment;
    matching.minUses = request.minUses;
    matching.match = request.match;
    matching.detailWeight = request.detailWeight;
    return matching;
}

CellGrid MatchTiles(Session& session, const RenderRequest& request, CellGrid analysed,
                    const Progress& progress) {
    // The use limit and shape go to FindTiles directly, not through MatchingOptions.
    return FindTiles(session, std::move(analysed), request.useLimit, request.shape, progress,
                     MatchingOptionsOf(request));
}

}  // namespace pixadra
