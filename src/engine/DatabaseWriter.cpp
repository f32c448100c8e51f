#include "engine/DatabaseWriter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Text.h"

namespace pixadra {
namespace {

constexpr auto kLockPollInterval = std::chrono::milliseconds(100);

std::string SystemReason() {
    return std::strerror(errno);
}

void WriteAllAt(int fd, int64_t offset, const uint8_t* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            throw FileError("Cannot write to \"" + path +
                            "\": " + (n < 0 ? SystemReason() : "no space written"));
        }
        data += n;
        offset += n;
        size -= static_cast<std::size_t>(n);
    }
}

bool SameFile(int fd, const std::string& path) {
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::stat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

int64_t OpenFileSize(int fd, const std::string& path) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) throw FileError("Cannot read \"" + path + "\": " + SystemReason());
    return static_cast<int64_t>(st.st_size);
}

FileError DamagedIndex(const std::string& databasePath, int64_t size) {
    return FileError("The index \"" + databasePath + ".idx\" of database \"" + FileNameOf(databasePath) +
                     "\" is damaged: " + std::to_string(size) + " bytes, shorter than its " +
                     std::to_string(kIndexHeaderSize) + "-byte header; no tile can be added to it");
}

}  // namespace

DatabaseWriter::DatabaseWriter(const std::string& databasePath) : path_(databasePath) {
    if (!TryLock()) {
        throw FileError("\"" + path_ +
                        ".dat\" is being written by another process; try again when it has finished");
    }
}

DatabaseWriter::DatabaseWriter(const std::string& databasePath, const std::function<bool()>& keepWaiting)
    : path_(databasePath) {
    while (!TryLock()) {
        if (!keepWaiting()) return;
        std::this_thread::sleep_for(kLockPollInterval);
    }
}

DatabaseWriter::~DatabaseWriter() {
    if (fd_ < 0) return;
    struct stat st {};
    // Still under the lock: nobody can have appended since.
    if (::fstat(fd_, &st) == 0 && st.st_size == 0 && !FileExists(path_ + ".idx"))
        ::unlink((path_ + ".dat").c_str());
    ::close(fd_);  // releases the lock
}

bool DatabaseWriter::TryLock() {
    const std::string dataPath = path_ + ".dat";
    for (;;) {
        const int fd = ::open(dataPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) throw FileError("Cannot open \"" + dataPath + "\": " + SystemReason());
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK;
            const std::string reason = SystemReason();
            ::close(fd);
            if (busy) return false;
            throw FileError("Cannot lock \"" + dataPath + "\": " + reason);
        }
        // The writer before may have removed an empty data file while this one waited for it.
        if (SameFile(fd, dataPath)) {
            fd_ = fd;
            return true;
        }
        ::close(fd);
    }
}

void DatabaseWriter::TruncateData(int64_t size) {
    // The error that brought us here is the one to report.
    if (::ftruncate(fd_, size) != 0) return;
}

void DatabaseWriter::Append(const std::vector<uint8_t>& jpeg, IndexRecord record) {
    const std::string dataPath = path_ + ".dat";
    const std::string indexPath = path_ + ".idx";
    const std::string name = FileNameOf(path_);
    const auto tooLarge = [&](int64_t offset) {
        return SizeError("The data file of database \"" + name + "\" cannot take another tile: " +
                         std::to_string(offset) + " + " + std::to_string(jpeg.size()) +
                         " bytes would pass the limit of " + std::to_string(kMaxDataFileSize) + " bytes");
    };
    if (!Locked()) throw FileError("\"" + dataPath + "\" is not locked for writing");
    if (jpeg.size() > static_cast<uint64_t>(kMaxDataFileSize)) throw tooLarge(0);
    const int64_t offset = OpenFileSize(fd_, dataPath);
    if (offset > kMaxDataFileSize - static_cast<int64_t>(jpeg.size())) throw tooLarge(offset);
    const int64_t indexSize = FileSize(indexPath);
    if (indexSize > 0 && indexSize < kIndexHeaderSize) throw DamagedIndex(path_, indexSize);

    // The data file first: a failure in between leaves at worst bytes that are cut off again.
    try {
        WriteAllAt(fd_, offset, jpeg.data(), jpeg.size(), dataPath);
        record.DataOffset = offset;
        record.DataSize = static_cast<int64_t>(jpeg.size());
        AppendRecord(EncodeIndexRecord(record));
    } catch (...) {
        TruncateData(offset);
        throw;
    }
}

void DatabaseWriter::AppendRecord(const std::vector<uint8_t>& encoded) {
    const std::string indexPath = path_ + ".idx";
    if (FileSize(indexPath) <= 0) {
        // A new index comes into place whole, header and first record, or not at all.
        AtomicFileWriter writer(indexPath);
        WriteIndexHeader(writer);
        writer.Write(encoded.data(), encoded.size());
        writer.Commit();
        return;
    }
    LockedFile index(indexPath, false);
    const int64_t size = index.Size();
    if (size < kIndexHeaderSize) throw DamagedIndex(path_, size);
    uint8_t header[kIndexHeaderSize];
    index.ReadAt(0, header, sizeof header);
    // Bytes of a record cut short are dropped: the new record goes where a reader looks for it.
    // An index of another format has a layout of its own and is only appended to.
    const int64_t whole =
        HasIndexMagic(header, sizeof header)
            ? kIndexHeaderSize + (size - kIndexHeaderSize) / kIndexRecordSize * kIndexRecordSize
            : size;
    try {
        if (size != whole) index.Truncate(whole);
        index.Append(encoded.data(), encoded.size());
    } catch (...) {
        try {
            index.Truncate(whole);
        } catch (const FileError&) {
            // The write error is the one to report.
        }
        throw;
    }
}

}  // namespace pixadra
