#pragma once
// Loading a database's index into the session's tiles, and rewriting the index from them.
#include <cstdint>
#include <string>

#include "support/Progress.h"

namespace pixadra {

struct Session;

// How LoadDataBase reads an index.
struct LoadingOptions {
    bool clear = true;       // empty the list first; false appends (a render loads several)
    bool namesOnly = false;  // only the names (what synchronising compares), no signatures
    bool fileNames = true;   // false: FileName stays empty (a render never shows it)
};

// Appends the tiles of "<databasePath>.idx" to the session's tiles (after emptying the list when
// `clear`); a damaged
// index (shorter than its header, or without the header magic) shows the warning
// "DamagedDataBase" and loads nothing. A tile whose picture no tile shape can be cut from is
// loaded with its UseCount at the maximum, so it is never chosen. Throws FileError when the
// index cannot be opened (the list is then unchanged).
void LoadDataBase(Session& session, const std::string& databasePath, const LoadingOptions& options = {},
                  const Progress& progress = {});
// Rewrites the index from the session's non-empty entries: the new index is written beside the
// old one, the old one becomes "<path>.idx~", then the new one takes its place.
void SaveDataBaseIndex(const Session& session, const std::string& databasePath,
                       const Progress& progress = {});

}  // namespace pixadra
