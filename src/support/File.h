#pragma once
// One open file, owned: the descriptor is closed (and its lock released) when the File goes.
// Every error is a FileError naming the file and carrying the system's reason; the Try forms
// report expected failures without throwing, for callers that word their own message.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "support/Errors.h"

namespace pixadra {

// What File throws when a system call fails; keeps errno for callers that tell reasons apart.
class SystemFileError : public FileError {
  public:
    SystemFileError(const std::string& message, int code) : FileError(message), code_(code) {}
    int Code() const { return code_; }

  private:
    int code_;
};

class File {
  public:
    enum Creation { kMustExist, kCreateIfMissing };  // new files get mode 0644
    enum class Links { kFollow, kRefuse };           // kRefuse: a symbolic link does not open

    File() = default;  // holds no file
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Every file is opened close-on-exec. The throwing forms fail with
    // "Cannot open \"PATH\": REASON"; the Try forms return a File that is not open. Files opened
    // for reading (or reading and writing) must be regular ones: a FIFO, device or folder fails
    // at once ("not a regular file") rather than waiting for a writer or a reader.
    static File OpenForReading(const std::string& path);
    static File TryOpenForReading(const std::string& path, Links links = Links::kFollow);
    static File OpenReadWrite(const std::string& path, Creation creation);
    // A new file for writing that must not exist yet; `error` gets errno when it fails.
    static File TryCreateNew(const std::string& path, int& error);
    // An unnamed file in `folder` (O_TMPFILE) that TryLinkAs can give a name later; not open
    // where the file system or a missing /proc does not allow that.
    static File TryCreateUnnamed(const std::string& folder);

    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }
    // Errors name `name` from now on: a temporary file reports as the file it becomes.
    void ReportAs(const std::string& name) { path_ = name; }

    int64_t Size() const;        // throws "Cannot read"
    bool IsRegularFile() const;  // false also when it cannot be told
    // True when `path` names this very file now (and not a file made there since).
    bool SameAs(const std::string& path) const;

    // Reads exactly `size` bytes at `offset`, retrying interrupted and partial reads; throws
    // when the file is shorter.
    void ReadAt(int64_t offset, void* data, std::size_t size) const;
    // Reads up to `size` bytes at `offset`: fewer only at the end of the file.
    std::size_t ReadAtMost(int64_t offset, void* data, std::size_t size) const;
    // Writes every byte, at the current position or at `offset`; a short write is an error
    // ("Cannot write to").
    void WriteAll(const void* data, std::size_t size);
    void WriteAt(int64_t offset, const void* data, std::size_t size);
    void SeekToEnd();  // for WriteAll; throws "Cannot seek in"

    // An exclusive advisory lock (flock), held until the file is closed. False when another
    // open file holds it; throws "Cannot lock" for any other failure.
    bool TryLockExclusive();
    void Truncate(int64_t size);
    void Sync();  // to disk; throws "Cannot write"
    // Gives an unnamed file the name `path`: 0, or the errno (EEXIST when the name is taken).
    int TryLinkAs(const std::string& path);
    void Close();  // now rather than at the end; errors of close are not reported

    // rename(2); throws "Cannot rename \"FROM\" to \"TO\": REASON".
    static void Rename(const std::string& from, const std::string& to);
    // rename(2) and link(2) for callers that word their own errors: 0, or the errno.
    static int TryRename(const std::string& from, const std::string& to);
    static int TryLink(const std::string& existing, const std::string& newPath);

  private:
    File(int fd, std::string path) : path_(std::move(path)), fd_(fd) {}
    [[noreturn]] void Fail(const char* what) const;  // "WHAT \"PATH\": REASON" from errno

    std::string path_;
    int fd_ = -1;
};

}  // namespace pixadra
