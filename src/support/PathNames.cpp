/*
 * Takes paths apart purely as text at the last "/", without touching the file system.
 */
#include "support/PathNames.h"

#include "support/Text.h"

namespace pixadra {

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    // "/a/b.txt" gives "b.txt"; a path ending in "/" gives an empty name.
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string UpperExtension(const std::string& path) {
    const std::string name = FileNameOf(path);
    const auto dot = name.rfind('.');
    // The dot is searched only in the file name, so "/x.d/file" gives "" and "a/pic.jpeg" gives
    // ".JPEG".
    return dot == std::string::npos ? std::string() : FoldCase(name.substr(dot));
}

std::string WithTrailingSlash(const std::string& folder) {
    if (folder.empty() || folder.back() == '/') return folder;
    return folder + "/";
}

}  // namespace pixadra
