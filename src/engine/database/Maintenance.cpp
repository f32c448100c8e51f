/*
 * Deletes a database's files, and offers to delete a folder's unusable databases.
 * OfferOldDataBases gets the folder's old and damaged lists from ListDataBases and puts each list
 * to the user as one question. On Yes, each database in that list goes through DeleteDataBase with
 * its own confirmation. ProgramFolderHasDataBases asks ListDataBases only for the valid list.
 */
#include "engine/database/Maintenance.h"

#include <vector>

#include "engine/database/DatabaseList.h"
#include "engine/database/TileDetailFile.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"
namespace pixadra {

// With ask false no question is put and the result is always true.
bool DeleteDataBase(const Messages& messages, const std::string& databasePath, bool ask) {
    if (ask) {
        if (AskBeforeDestroying(messages, MessageText("ConfirmDatabaseDel", {FileNameOf(databasePath)})) !=
            ModalResult::Yes)
            return false;
    }
    // Removal results are not checked, so a file that stays still yields true; the detail file
    // beside the index goes too.
    RemoveFile(databasePath + ".idx");
    RemoveFile(databasePath + ".dat");
    RemoveFile(databasePath + ".idx~");
    RemoveFile(TileDetailPath(databasePath));
    return true;
}

namespace {

// One question listing the databases; on Yes, each is deleted after its own confirmation.
void OfferToDelete(const Messages& messages, const std::string& base, const std::vector<std::string>& names,
                   const std::string& key) {
    if (names.empty()) return;
    std::string list;
    for (const std::string& name : names) list += "\r\n    - " + name;
    if (AskBeforeDestroying(messages, MessageText(key, {list})) != ModalResult::Yes) return;
    // Each deletion asks again, so a No there skips only that database; base already ends in a
    // slash.
    for (const std::string& name : names) DeleteDataBase(messages, base + name, true);
}

}  // namespace

void OfferOldDataBases(const Messages& messages, const std::string& folder) {
    // The trailing slash lets base + name form each database's path.
    const std::string base = WithTrailingSlash(folder);
    std::vector<std::string> old;
    std::vector<std::string> damaged;
    ListDataBases(base, nullptr, &old, &damaged);
    // Old databases are offered before damaged ones; an empty list puts no question.
    OfferToDelete(messages, base, old, "OldDataBases");
    OfferToDelete(messages, base, damaged, "DamagedDataBases");
}

bool ProgramFolderHasDataBases() {
    std::vector<std::string> valid;
    ListDataBases(ExecutableFolder(), &valid, nullptr);
    return !valid.empty();
}

}  // namespace pixadra
