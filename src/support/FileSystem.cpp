#include "support/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/Errors.h"
#include "support/Text.h"

namespace pixadra {
namespace {

std::string SystemReason() {
    return std::strerror(errno);
}

// Writes all bytes, retrying short writes; throws on failure.
void WriteAll(int fd, const void* data, std::size_t size, const std::string& path) {
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw FileError("Cannot write to \"" + path +
                            "\": " + (n < 0 ? SystemReason() : "no space written"));
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
}

void ReadAllAt(int fd, int64_t offset, void* data, std::size_t size, const std::string& path) {
    auto* p = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::pread(fd, p + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileError("Cannot read \"" + path + "\": " + SystemReason());
        if (n == 0) {
            throw FileError("\"" + path + "\" is too short: " + std::to_string(size) +
                            " bytes wanted at offset " + std::to_string(offset) + ", only " +
                            std::to_string(done) + " there");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string RandomSuffix() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 8; ++i) s += digits[rng() % 16];
    return s;
}

}  // namespace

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
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot open \"" + path + "\": " + SystemReason());
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        throw FileError("Cannot read \"" + path + "\": " + SystemReason());
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    try {
        ReadAllAt(fd, 0, bytes.data(), bytes.size(), path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return bytes;
}

std::vector<uint8_t> ReadFileRange(const std::string& path, int64_t offset, int64_t size) {
    if (offset < 0 || size < 0) {
        throw FileError("Invalid range in \"" + path + "\": offset " + std::to_string(offset) + ", size " +
                        std::to_string(size));
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw FileError("Cannot open \"" + path + "\": " + SystemReason());
    struct stat st {};
    if (::fstat(fd, &st) != 0 || offset + size > st.st_size) {
        int64_t length = st.st_size;
        ::close(fd);
        throw FileError("\"" + path + "\" is too short: " + std::to_string(size) +
                        " bytes wanted at offset " + std::to_string(offset) + " of a " +
                        std::to_string(length) + "-byte file");
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    try {
        ReadAllAt(fd, offset, bytes.data(), bytes.size(), path);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return bytes;
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

void RenameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw FileError("Cannot rename \"" + from + "\" to \"" + to + "\": " + SystemReason());
    }
}

bool CreateFolders(const std::string& path, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (FolderExists(path)) return true;
    if (reason) *reason = ec ? ec.message() : std::string("a file of that name is in the way");
    return false;
}

FolderEntries ListFolder(const std::string& folder) {
    FolderEntries result;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        if (it->is_directory(sec)) {
            result.folders.push_back(name);
        } else if (it->is_regular_file(sec)) {
            result.files.push_back(name);
        }
    }
    // The order a case-insensitive file system hands its entries out in.
    auto byFoldedName = [](const std::string& a, const std::string& b) {
        const std::string fa = FoldCase(a), fb = FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    };
    std::sort(result.files.begin(), result.files.end(), byFoldedName);
    std::sort(result.folders.begin(), result.folders.end(), byFoldedName);
    return result;
}

void MemorySink::Write(const void* data, std::size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

namespace {

std::atomic<bool> g_unnamedFilesAllowed{true};
constexpr char kTempMarker[] = ".tmp-";
constexpr std::size_t kTempSuffixDigits = 8;

std::string OpenableFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder.empty() ? "./" : folder;
}

std::string HiddenTempPath(const std::string& target) {
    return FolderOf(target) + "." + FileNameOf(target) + kTempMarker + std::to_string(::getpid()) + "-" +
           RandomSuffix();
}

// The process that made a hidden temporary ".NAME.tmp-PID-XXXXXXXX", or 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    const std::size_t marker = name.rfind(kTempMarker);
    if (marker == std::string::npos || marker == 0) return 0;
    const std::size_t digits = marker + sizeof(kTempMarker) - 1;
    const std::size_t dash = name.find('-', digits);
    if (dash == std::string::npos || dash == digits || dash - digits > 9 ||
        name.size() - dash - 1 != kTempSuffixDigits)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = digits; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return 0;
    }
    return pid;
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Hidden temporaries whose writer was killed. A live writer keeps its file locked, which also
// protects it from a process on another machine sharing the folder, where its number means
// nothing.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryOwner(name);
        if (owner <= 0 || owner == ::getpid() || !ProcessIsGone(owner)) continue;
        const std::string path = folder + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// An unnamed file in the folder, or -1 when the file system (or a missing /proc, through
// which it is linked later) does not allow it.
int OpenUnnamedFile(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::access(self.c_str(), F_OK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

void AtomicFileWriter::AllowUnnamedFiles(bool allow) {
    g_unnamedFilesAllowed = allow;
}

AtomicFileWriter::AtomicFileWriter(const std::string& target) : target_(target) {
    const std::string folder = OpenableFolder(target);
    RemoveStaleTemporaries(folder);
    if (g_unnamedFilesAllowed) {
        fd_ = OpenUnnamedFile(folder);
        unnamed_ = fd_ >= 0;
    }
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        tempPath_ = HiddenTempPath(target);
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) {
        tempPath_.clear();
        throw FileError("Cannot create \"" + target + "\": " + SystemReason());
    }
    // Held until the file is closed: tells the clean-up of other writers that it is in use.
    ::flock(fd_, LOCK_EX | LOCK_NB);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
    if (fd_ >= 0) ::close(fd_);
}

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (completed_) throw FileError("\"" + target_ + "\" was already written");
    WriteAll(fd_, data, size, target_);
}

void AtomicFileWriter::Flush() {
    if (flushed_) return;
    if (::fsync(fd_) != 0) throw FileError("Cannot write \"" + target_ + "\": " + SystemReason());
    flushed_ = true;
}

int AtomicFileWriter::LinkAs(const std::string& path) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    unnamed_ = false;
    return 0;
}

void AtomicFileWriter::CloseFile() {
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);  // the bytes are on disk already; closing releases the lock
}

void AtomicFileWriter::Complete() {
    if (completed_) return;
    Flush();
    for (int attempt = 0; unnamed_; ++attempt) {
        tempPath_ = HiddenTempPath(target_);
        const int error = LinkAs(tempPath_);
        if (error != 0 && (error != EEXIST || attempt >= 15)) {
            tempPath_.clear();
            throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(error));
        }
    }
    completed_ = true;
}

void AtomicFileWriter::Publish() {
    if (committed_) return;
    Complete();
    RenameFile(tempPath_, target_);
    committed_ = true;
    tempPath_.clear();
    CloseFile();
}

void AtomicFileWriter::Commit() {
    if (unnamed_ && !completed_) {
        Flush();
        // A new target gets the file's first name straight away: nothing hidden ever exists.
        const int error = LinkAs(target_);
        if (error == 0) {
            completed_ = committed_ = true;
            CloseFile();
            return;
        }
        if (error != EEXIST) throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(error));
    }
    Publish();
}

void WriteWholeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    AtomicFileWriter writer(path);
    writer.Write(data, size);
    writer.Commit();
}

LockedFile::LockedFile(const std::string& path, bool create) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0644);
    if (fd_ < 0) throw FileError("Cannot open \"" + path + "\": " + SystemReason());
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        const std::string reason = SystemReason();
        ::close(fd_);
        fd_ = -1;
        throw FileError(busy ? "\"" + path +
                                   "\" is being written by another process; try again when it has finished"
                             : "Cannot lock \"" + path + "\": " + reason);
    }
}

LockedFile::~LockedFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

int64_t LockedFile::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) throw FileError("Cannot read \"" + path_ + "\": " + SystemReason());
    return static_cast<int64_t>(st.st_size);
}

void LockedFile::Append(const void* data, std::size_t size) {
    if (::lseek(fd_, 0, SEEK_END) < 0) throw FileError("Cannot seek in \"" + path_ + "\": " + SystemReason());
    WriteAll(fd_, data, size, path_);
}

void LockedFile::ReadAt(int64_t offset, void* data, std::size_t size) const {
    ReadAllAt(fd_, offset, data, size, path_);
}

void LockedFile::Truncate(int64_t size) {
    if (::ftruncate(fd_, size) != 0) throw FileError("Cannot truncate \"" + path_ + "\": " + SystemReason());
}

void LockedFile::Sync() {
    if (::fsync(fd_) != 0) throw FileError("Cannot write \"" + path_ + "\": " + SystemReason());
}

}  // namespace pixadra
