/*
 * Wraps POSIX descriptors for the File class. Every open goes through OpenDescriptor, which adds
 * O_CLOEXEC, and the read and read-write opens also go through OpenRegularFile, which refuses
 * anything but a regular file. Failing calls save errno first and throw SystemFileError with the
 * path and the strerror text, while the Try forms return a File that is not open, or the errno.
 * Reads loop over pread and writes over WriteEveryByte until every byte is moved, retrying EINTR.
 * A file from TryCreateUnnamed is written through this object and then named by TryLinkAs through
 * its /proc entry.
 */
#include "support/File.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pixadra {
namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

int OpenDescriptor(const std::string& path, int flags) {
    // The mode 0644 only matters when the flags include O_CREAT, and the process umask still
    // narrows it.
    return ::open(path.c_str(), flags | O_CLOEXEC, 0644);
}

constexpr int kNotRegular = -2;
constexpr const char* kNotRegularReason = "not a regular file";

// Files that are read must be regular: opening a FIFO would wait for a writer for ever, and a
// device or folder is never a picture, index or tile. The open does not wait (O_NONBLOCK, taken
// back for the regular file); anything else gives kNotRegular, with errno ENOTSUP.
int OpenRegularFile(const std::string& path, int flags) {
    // A failed open returns -1 with open's own errno left for FailToOpen; kNotRegular is -2, so
    // callers can tell the two apart.
    const int fd = OpenDescriptor(path, flags | O_NONBLOCK);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = ENOTSUP;
        return kNotRegular;
    }
    // Clearing O_NONBLOCK again makes later reads and writes on the regular file block as usual;
    // if F_GETFL fails, the flag stays set.
    const int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    return fd;
}

[[noreturn]] void FailToOpen(const std::string& path) {
    // Taken before the message is built, because building the strings may change errno.
    const int error = errno;
    throw SystemFileError("Cannot open \"" + path + "\": " + Reason(error), error);
}

// linkat names the unnamed file through its /proc entry.
std::string ProcEntry(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Calls `writeSome` until every byte is written; it returns what write(2) or pwrite(2) does.
template <typename WriteSome>
void WriteEveryByte(const std::string& path, const void* data, std::size_t size, WriteSome writeSome) {
    auto* bytes = static_cast<const uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        // `done` is passed so that a positional writer can add it to its start offset; write(2)
        // ignores it.
        const ssize_t n = writeSome(bytes + done, size - done, done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes would loop for ever, so it fails too, with code 0 because errno
        // says nothing then.
        if (n <= 0) {
            const int error = errno;
            throw SystemFileError(
                "Cannot write to \"" + path + "\": " + (n < 0 ? Reason(error) : "no space written"),
                n < 0 ? error : 0);
        }
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

File::~File() {
    Close();
}

File::File(File&& other) noexcept : path_(std::move(other.path_)), fd_(other.fd_) {
    // The source gives up the descriptor, so its destructor does not close the one moved here.
    other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        // The descriptor held so far is closed first; the self-check keeps a self-move from
        // closing the file it keeps.
        Close();
        path_ = std::move(other.path_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

File File::OpenForReading(const std::string& path) {
    const int fd = OpenRegularFile(path, O_RDONLY);
    if (fd == kNotRegular) {
        throw SystemFileError("Cannot open \"" + path + "\": " + kNotRegularReason, ENOTSUP);
    }
    if (fd < 0) FailToOpen(path);
    return File(fd, path);
}

File File::TryOpenForReading(const std::string& path, Links links) {
    // With kRefuse, O_NOFOLLOW makes a symbolic link as the last path part fail to open. Both -1
    // and kNotRegular become -1, so every failure is just a File that is not open.
    const int fd = OpenRegularFile(path, O_RDONLY | (links == Links::kRefuse ? O_NOFOLLOW : 0));
    return File(fd < 0 ? -1 : fd, path);
}

File File::OpenReadWrite(const std::string& path, Creation creation) {
    // With O_CREAT a missing name becomes an empty regular file, which passes the regular check.
    const int fd = OpenRegularFile(path, O_RDWR | (creation == kCreateIfMissing ? O_CREAT : 0));
    if (fd == kNotRegular) {
        throw SystemFileError("Cannot open \"" + path + "\": " + kNotRegularReason, ENOTSUP);
    }
    if (fd < 0) FailToOpen(path);
    return File(fd, path);
}

File File::TryCreateNew(const std::string& path, int& error) {
    // O_EXCL makes the open fail with EEXIST when anything already has that name, a symbolic link
    // included.
    const int fd = OpenDescriptor(path, O_WRONLY | O_CREAT | O_EXCL);
    error = fd < 0 ? errno : 0;
    return File(fd, path);
}

File File::TryCreateUnnamed(const std::string& folder) {
    File file(OpenDescriptor(folder, O_TMPFILE | O_WRONLY), folder);
    // TryLinkAs needs this /proc entry to name the file later, so without it the file is closed
    // and the caller gets a File that is not open.
    if (file.IsOpen() && ::access(ProcEntry(file.fd_).c_str(), F_OK) != 0) file.Close();
    return file;
}

void File::Fail(const char* what) const {
    const int error = errno;
    throw SystemFileError(std::string(what) + " \"" + path_ + "\": " + Reason(error), error);
}

int64_t File::Size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) Fail("Cannot read");
    return static_cast<int64_t>(st.st_size);
}

bool File::IsRegularFile() const {
    struct stat st {};
    return ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
}

bool File::SameAs(const std::string& path) const {
    struct stat opened {};
    struct stat named {};
    // Device and inode together identify a file. A file made at `path` after this one was opened
    // has another inode and compares false, as does a path that cannot be stat'ed.
    return ::fstat(fd_, &opened) == 0 && ::stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

void File::ReadAt(int64_t offset, void* data, std::size_t size) const {
    // Example: 100 bytes wanted at offset 40 of a 90-byte file give done 50 and the "too short"
    // error naming all three numbers.
    const std::size_t done = ReadAtMost(offset, data, size);
    if (done < size) {
        throw FileError("\"" + path_ + "\" is too short: " + std::to_string(size) +
                        " bytes wanted at offset " + std::to_string(offset) + ", only " +
                        std::to_string(done) + " there");
    }
}

std::size_t File::ReadAtMost(int64_t offset, void* data, std::size_t size) const {
    auto* bytes = static_cast<uint8_t*>(data);
    std::size_t done = 0;
    while (done < size) {
        // pread leaves the file position alone, so reads never move where WriteAll writes next.
        const ssize_t n = ::pread(fd_, bytes + done, size - done, offset + static_cast<int64_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) Fail("Cannot read");
        // Zero means end of file: the count so far is returned, and it may be less than `size`.
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void File::WriteAll(const void* data, std::size_t size) {
    WriteEveryByte(path_, data, size, [this](const uint8_t* bytes, std::size_t count, std::size_t) {
        return ::write(fd_, bytes, count);
    });
}

void File::WriteAt(int64_t offset, const void* data, std::size_t size) {
    WriteEveryByte(path_, data, size,
                   [this, offset](const uint8_t* bytes, std::size_t count, std::size_t done) {
                       // Each partial pwrite resumes at `offset` plus the bytes already done.
                       return ::pwrite(fd_, bytes, count, offset + static_cast<int64_t>(done));
                   });
}

void File::SeekToEnd() {
    if (::lseek(fd_, 0, SEEK_END) < 0) Fail("Cannot seek in");
}

bool File::TryLockExclusive() {
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting.
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EWOULDBLOCK) return false;
    Fail("Cannot lock");
}

void File::Truncate(int64_t size) {
    if (::ftruncate(fd_, size) != 0) Fail("Cannot truncate");
}

void File::Sync() {
    if (::fsync(fd_) != 0) Fail("Cannot write");
}

int File::TryLinkAs(const std::string& path) {
    const std::string self = ProcEntry(fd_);
    // AT_SYMLINK_FOLLOW makes linkat follow the /proc link to the open file itself rather than
    // link the link. An existing `path` is not replaced and gives EEXIST.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return errno;
    return 0;
}

void File::Close() {
    // Closing twice is harmless because fd_ is -1 after the first time; the destructor and move
    // assignment rely on that.
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

void File::Rename(const std::string& from, const std::string& to) {
    if (const int error = TryRename(from, to); error != 0) {
        throw SystemFileError("Cannot rename \"" + from + "\" to \"" + to + "\": " + Reason(error), error);
    }
}

int File::TryRename(const std::string& from, const std::string& to) {
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int File::TryLink(const std::string& existing, const std::string& newPath) {
    return ::link(existing.c_str(), newPath.c_str()) == 0 ? 0 : errno;
}

}  // namespace pixadra
