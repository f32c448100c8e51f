/*
 * Path-based helpers over stat, unlink and std::filesystem. The whole-file and range reads are
 * built on File, so File's opening rules and FileError messages apply to them. The existence tests
 * treat an empty path as missing, and because stat follows links, a link counts as what it points
 * to.
 */
#include "support/FileSystem.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/Errors.h"
#include "support/File.h"
#include "support/Text.h"
namespace pixadra {
bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    // -1 covers both an empty path and any stat failure, not only a missing file.
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    const File file = File::OpenForReading(path);
    // Sized from st_size; if the file shrinks before the read, ReadAt throws "too short".
    std::vector<uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> ReadSmallFile(const std::string& path, int64_t most) {
    const File file = File::OpenForReading(path);
    const int64_t size = file.Size();
    // Checked against st_size before the vector exists, so a huge sparse file is refused without
    // allocating.
    if (size > most) {
        throw SizeError("\"" + path + "\" is too large: " + std::to_string(size) + " bytes, where at most " +
                        std::to_string(most) + " are expected");
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> ReadFileRange(const std::string& path, int64_t offset, int64_t size) {
    if (offset < 0 || size < 0) {
        throw FileError("Invalid range in \"" + path + "\": offset " + std::to_string(offset) + ", size " +
                        std::to_string(size));
    }
    const File file = File::OpenForReading(path);
    int64_t length = 0;
    bool measured = true;
    try {
        length = file.Size();
    } catch (const FileError&) {
        measured = false;  // reported as a file too short for the range
    }
    // Example: offset 100 and size 50 on a 120-byte file give 150 > 120 and the error; offset 100
    // and size 20 read bytes 100 to 119.
    if (!measured || offset + size > length) {
        throw FileError("\"" + path + "\" is too short: " + std::to_string(size) +
                        " bytes wanted at offset " + std::to_string(offset) + " of a " +
                        std::to_string(length) + "-byte file");
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.ReadAt(offset, bytes.data(), bytes.size());
    return bytes;
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    // A name that was already missing counts as removed; any other failure gives false.
    return errno == ENOENT;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A name that leads nowhere yet may still spell the other one's path differently.
    std::error_code ea, eb;
    // weakly_canonical resolves the part of the path that exists and normalises the rest, so two
    // spellings of one file that does not exist yet compare equal; both calls must succeed.
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

bool CreateFolders(const std::string& path, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    // Success is judged by the folder existing afterwards, so a folder that was already there also
    // gives true.
    if (FolderExists(path)) return true;
    // When there is no error code but no folder either, something other than a folder holds the
    // name.
    if (reason) *reason = ec ? ec.message() : std::string("a file of that name is in the way");
    return false;
}

FolderEntries ListFolder(const std::string& folder) {
    FolderEntries result;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    // An error while opening or stepping through the listing ends it with what was gathered so
    // far.
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        // Both tests follow symbolic links. Entries whose type cannot be told, and anything that
        // is neither a folder nor a regular file, are left out.
        if (it->is_directory(sec)) {
            result.folders.push_back(name);
        } else if (it->is_regular_file(sec)) {
            result.files.push_back(name);
        }
    }
    // The order a case-insensitive file system hands its entries out in.
    auto byFoldedName = [](const std::string& a, const std::string& b) {
        const std::string fa = FoldCase(a), fb = FoldCase(b);
        // Names that are equal after folding fall back to byte order, so names that differ only in
        // case still get one fixed order.
        return fa != fb ? fa < fb : a < b;
    };
    std::sort(result.files.begin(), result.files.end(), byFoldedName);
    std::sort(result.folders.begin(), result.folders.end(), byFoldedName);
    return result;
}

}  // namespace pixadra
