#include "support/FolderRemoval.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace pixadra {
namespace {

// Deeper trees than this are not of this program's making and stay (each level holds a
// descriptor while the one below is emptied).
constexpr int kDeepestFolder = 32;

bool RemoveAt(int parent, const std::string& name, int depth, bool foldersOnly) noexcept;

// Empties the folder open as `folder`; true when nothing is left in it.
bool RemoveContents(int folder, int depth) noexcept {
    const int listing = ::dup(folder);
    if (listing < 0) return false;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return false;
    }
    std::vector<std::string> names;
    try {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
    } catch (...) {
        ::closedir(dir);
        return false;
    }
    ::closedir(dir);
    bool all = true;
    for (const std::string& name : names) all = RemoveAt(folder, name, depth + 1, false) && all;
    return all;
}

bool Gone() noexcept {
    return errno == ENOENT;
}

bool RemoveAt(int parent, const std::string& name, int depth, bool foldersOnly) noexcept {
    struct stat st {};
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return Gone();
    if (!S_ISDIR(st.st_mode)) {
        if (foldersOnly) return false;
        return ::unlinkat(parent, name.c_str(), 0) == 0 || Gone();
    }
    if (depth > kDeepestFolder) return false;
    // Replaced by a link since the look above, the open fails rather than leading elsewhere.
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return Gone();
    const bool emptied = RemoveContents(folder, depth);
    ::close(folder);
    return (emptied && ::unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0) || Gone();
}

}  // namespace

bool RemoveEntryAt(int parent, const std::string& name) noexcept {
    return RemoveAt(parent, name, 0, false);
}

bool RemoveFolderTreeAt(int parent, const std::string& name) noexcept {
    return RemoveAt(parent, name, 0, true);
}

int OpenFolderForRemoval(const std::string& path) noexcept {
    return ::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace pixadra
