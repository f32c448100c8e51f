#pragma once
// Files and folders by path: whether they exist, their size, whole-file reads, folder listing.
#include <cstdint>
#include <string>
#include <vector>

namespace pixadra {

bool FileExists(const std::string& path);    // a regular file (or a link to one)
bool FolderExists(const std::string& path);  // a directory
int64_t FileSize(const std::string& path);   // -1 when missing
// Reads a whole file; throws FileError naming the file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Reads a whole file that should be small: one larger than `most` bytes (however little of it
// is on the disk) is refused with SizeError before anything is allocated for it.
std::vector<uint8_t> ReadSmallFile(const std::string& path, int64_t most);
// Reads `size` bytes at `offset`; throws FileError when the file is shorter.
std::vector<uint8_t> ReadFileRange(const std::string& path, int64_t offset, int64_t size);
bool RemoveFile(const std::string& path);  // true when it is gone afterwards
// True when both names lead to one file: the same device and inode (through hard or symbolic
// links, or another spelling of the path), or the same canonical path.
bool SameFile(const std::string& a, const std::string& b);
// Creates the folder and its parents; false when that fails, with the system's reason in
// `reason` when one is given.
bool CreateFolders(const std::string& path, std::string* reason = nullptr);

// Entries of one folder in case-insensitive name order (hidden files included, "." and ".."
// not). Files and folders are listed apart.
struct FolderEntries {
    std::vector<std::string> files;
    std::vector<std::string> folders;
};
FolderEntries ListFolder(const std::string& folder);

}  // namespace pixadra
