/*
 * Loads the request's databases one after another into the session's tile list. It then checks the
 * plan's tile supply warning against the number of tiles actually loaded.
 */
#include "engine/render/RenderTileLoading.h"

#include <string>

#include "engine/database/IndexLoading.h"
#include "engine/database/TileDetailFile.h"
#include "engine/render/RenderQuestions.h"
#include "engine/session/Session.h"
#include "support/Language.h"

namespace pixadra {

bool LoadRenderTiles(Session& session, const RenderRequest& request, const RenderPlan& plan,
                     const Progress& progress) {
    session.tiles.clear();
    for (const std::string& name : request.databaseNames) {
        StopIfCancelled(session);
        // The index where this database's tiles begin, so that the detail loading fills only the
        // tiles just added.
        const std::size_t first = session.tiles.size();
        // With clear false, each database is appended after the ones before it. The list was
        // emptied once, above.
        LoadDataBase(session, request.databaseFolder + name, {.clear = false, .fileNames = false}, progress);
        if (request.match == TileMatch::Detail)
            LoadTileDetails(session, request.databaseFolder + name, first, progress);
    }

    const int64_t loaded = static_cast<int64_t>(session.tiles.size());
    if (const auto warning = TileSupplyWarning(plan, request, loaded); warning) {
        // The warning's optional postscript is worded here. Without one, the question gets an
        // empty postscript.
        const std::string postscript =
            warning->postscript ? FormatLanguageWord(session.messages, "Messages", warning->postscript->key,
                                                     warning->postscript->args)
                                : std::string();
        if (WarningAnsweredNo(session.messages, warning->message, postscript)) return false;
    }
    return true;
}

}  // namespace pixadra
