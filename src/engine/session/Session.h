#pragma once
// One user's work with the engine, passed to its procedures as a connection is to a database
// library's: the tiles loaded, the sources list read last, how to speak to the user, the largest
// picture it reads, and the cancel flag: what lives from one render to the next. A render's own
// results (the cell grid, the tiles its cells got) pass from step to step as values. The wizard
// and the command line each own one; a test makes a fresh one per case. Nothing an engine call
// depends on is hidden elsewhere in the process.
#include <atomic>

#include "engine/session/LoadedTiles.h"
#include "engine/session/SourcesCache.h"
#include "imaging/PictureCeiling.h"
#include "support/Errors.h"
#include "support/Messages.h"

namespace pixadra {

struct Session {
    Messages messages;
    LoadedTileList tiles;
    SourcesCache sources;
    // The most pixels a picture read by the session's work may claim (pixadra-cli --max-pixels).
    int64_t pictureCeiling = kDefaultPictureCeiling;
    // Set by "Abbrechen", by closing the window and by Ctrl-C in the command line; read by the
    // picture-adding loop before each picture, and by matching, composition and the cross-fade
    // once per row of work (StopIfCancelled). Atomic: a signal handler sets it.
    std::atomic<bool> cancel{false};
};

// Throws Cancelled when the session's cancel flag is set. Long loops call it once per row of
// tiles (or a like small unit), so a stop comes soon and leaves nothing half written.
inline void StopIfCancelled(const Session& session) {
    if (session.cancel.load()) throw Cancelled();
}

}  // namespace pixadra
