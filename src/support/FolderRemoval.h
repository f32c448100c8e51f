#pragma once
// Removal of folder trees that never follows a symbolic link: every folder is opened relative to
// its parent's descriptor with O_NOFOLLOW | O_DIRECTORY and emptied with unlinkat, so a link
// anywhere in the tree (or put there meanwhile) is removed as a link and what it points to stays.
#include <string>

namespace pixadra {

// Removes the entry `name` of the folder open as `parent`: a folder with everything in it,
// anything else (a link to a folder too) as itself. True when it is gone afterwards.
bool RemoveEntryAt(int parent, const std::string& name) noexcept;

// Removes the folder `name` of the folder open as `parent` with everything in it, but only when
// it is a folder itself: a link or a file of that name stays. True when it is gone afterwards.
bool RemoveFolderTreeAt(int parent, const std::string& name) noexcept;

// Opens the folder `path` ("" is the working folder) for the *At functions: a descriptor to
// close, or -1.
int OpenFolderForRemoval(const std::string& path) noexcept;

}  // namespace pixadra
