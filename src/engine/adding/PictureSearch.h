#pragma once
// Finding a folder's pictures, and dropping those a database holds already.
#include <string>
#include <vector>

#include "support/Progress.h"

namespace pixadra {

struct Session;

// Appends the paths of the folder's pictures (.HPI .PNG .BMP .JPG .JPEG .GIF in any case) in
// name order without case, then those of its subfolders depth-first when `recursive`. Folders
// whose names begin with "." are never entered, nor is a folder twice (links).
void SearchPictureFiles(const std::string& folder, std::vector<std::string>& list, bool recursive);

// Removes from the list every path the database holds already, each stored tile accounting
// for one found path (compared byte for byte, as far as a record keeps a path: paths alike in
// their first 200 bytes are one name, and the first ones found are taken for its tiles). Leaves
// the database's names in the loaded tiles of the session, with the entries that were found
// emptied. Throws FileError when the index is missing.
void SyncDataBase(Session& session, const std::string& databasePath, std::vector<std::string>& list,
                  const Progress& progress = {});

}  // namespace pixadra
