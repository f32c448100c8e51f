#pragma once
// Looking after whole databases: deleting one, offering to delete those that cannot be used,
// and finding databases beside the executable.
#include <string>

#include "support/Messages.h"

namespace pixadra {

// Deletes "<path>.idx", ".dat" and ".idx~" after a Yes to "ConfirmDatabaseDel" (when `ask`; No is
// the default answer, as for every question that destroys something).
// False when the user did not answer Yes; true otherwise, even if a file could not be deleted.
bool DeleteDataBase(const Messages& messages, const std::string& databasePath, bool ask);
// Lists the folder's databases of an older format in one "OldDataBases" question, then those
// with a damaged index in one "DamagedDataBases" question; on Yes, each is deleted with its own
// confirmation.
void OfferOldDataBases(const Messages& messages, const std::string& folder);
// True when the executable's folder holds at least one valid database.
bool ProgramFolderHasDataBases();

}  // namespace pixadra
