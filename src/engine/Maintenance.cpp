/*
 * Deletes picture databases by removing the ".idx", ".dat" and ".idx~" files that share one base
 * path, optionally after a confirmation dialog. OfferOldDataBases gets a folder's old and damaged
 * databases from ListDataBases and asks once per group, then confirms each deletion again.
 * ProgramFolderHasDataBases reports whether the executable's folder holds a valid database.
 */
#include "engine/Maintenance.h"

#include <vector>

#include "engine/DatabaseFiles.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/SystemInfo.h"
#include "support/Text.h"

namespace pixadra {

bool DeleteDataBase(const std::string& databasePath, bool ask) {
    if (ask) {
        const std::string text =
            FormatLanguageWord("Messages", "ConfirmDatabaseDel", {FileNameOf(databasePath)});
        // Any result other than Yes leaves every file in place and returns false.
        if (ShowLanguageDialog(text, DialogKind::Confirmation, DialogButtons::YesNo) != ModalResult::Yes)
            return false;
    }
    RemoveFile(databasePath + ".idx");
    RemoveFile(databasePath + ".dat");
    RemoveFile(databasePath + ".idx~");
    return true;
}

namespace {

// One question listing the databases; on Yes, each is deleted after its own confirmation.
void OfferToDelete(const std::string& base, const std::vector<std::string>& names, const std::string& key) {
    if (names.empty()) return;
    std::string list;
    // Each name gets its own indented line; for example, {"a", "b"} gives "\r\n    - a\r\n    - b"
    // as the message's single argument.
    for (const std::string& name : names) list += "\r\n    - " + name;
    const std::string text = FormatLanguageWord("Messages", key, {list});
    if (ShowLanguageDialog(text, DialogKind::Confirmation, DialogButtons::YesNo) != ModalResult::Yes) return;
    // ask is true here, so each database is confirmed again; a No skips only that one.
    for (const std::string& name : names) DeleteDataBase(base + name, true);
}

}  // namespace

void OfferOldDataBases(const std::string& folder) {
    const std::string base = WithTrailingSlash(folder);
    std::vector<std::string> old;
    std::vector<std::string> damaged;
    // No valid list is requested. Old databases are offered before damaged ones.
    ListDataBases(base, nullptr, &old, &damaged);
    OfferToDelete(base, old, "OldDataBases");
    OfferToDelete(base, damaged, "DamagedDataBases");
}

bool ProgramFolderHasDataBases() {
    std::vector<std::string> valid;
    // Only valid databases count; old or damaged ones leave the result false.
    ListDataBases(ExecutableFolder(), &valid, nullptr);
    return !valid.empty();
}

}  // namespace pixadra
