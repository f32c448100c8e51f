#pragma once
// Parts of a path, taken apart as text ("/" separates folders).
#include <string>

namespace pixadra {

// Extension from the last "." of the file name (after the last "/") to the end, dot included,
// case folded; empty when the name has none.
std::string UpperExtension(const std::string& path);
// File name without folder.
std::string FileNameOf(const std::string& path);
// Folder part including its trailing "/" (empty when the path has no "/").
std::string FolderOf(const std::string& path);
// The path with "/" appended unless it already ends in one (an empty path stays empty).
std::string WithTrailingSlash(const std::string& folder);

}  // namespace pixadra
