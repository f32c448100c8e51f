#pragma once
// File access with the guarantees users' files need: every short write is an error, whole
// files are written beside their target and renamed over it, appended files are locked.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/File.h"

namespace pixadra {

bool FileExists(const std::string& path);    // a regular file (or a link to one)
bool FolderExists(const std::string& path);  // a directory
int64_t FileSize(const std::string& path);   // -1 when missing
// Reads a whole file; throws FileError naming the file.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// Reads `size` bytes at `offset`; throws FileError when the file is shorter.
std::vector<uint8_t> ReadFileRange(const std::string& path, int64_t offset, int64_t size);
bool RemoveFile(const std::string& path);  // true when it is gone afterwards
// True when both names lead to one file: the same device and inode (through hard or symbolic
// links, or another spelling of the path), or the same canonical path.
bool SameFile(const std::string& a, const std::string& b);
// Empty when a new whole file can be written as `target` (its folder exists and takes new
// files, and the name is not a folder); otherwise the system's reason, e.g. "Permission denied".
std::string WhyNotWritable(const std::string& target);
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

// rename(2) as File::TryRename does it: 0, or the errno. Callers that move files into place take
// one, so tests can make a rename fail or end the process at a chosen step.
using FileRenamer = std::function<int(const std::string& from, const std::string& to)>;

// A hidden name beside `target`, ".NAME.tmp-PID-XXXXXXXX" with eight random hex digits: once
// this process is gone, the next AtomicFileWriter in the folder removes a file of that name.
std::string HiddenTemporaryPath(const std::string& target);

// Where bytes go. Write throws FileError when fewer bytes than requested were written.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void Write(const void* data, std::size_t size) = 0;
};

class MemorySink : public ByteSink {
  public:
    void Write(const void* data, std::size_t size) override;
    std::vector<uint8_t> bytes;
};

// Writes a new whole file so that the target is replaced only by complete bytes and a killed
// process leaves nothing behind. The bytes go to an unnamed temporary file in the target's
// folder (O_TMPFILE), which gets a name only when it is complete; where the file system has no
// unnamed files, to a hidden ".NAME.tmp-PID-XXXXXXXX" beside the target, and every writer first
// removes such files of processes that are gone. Without Commit() (an error on the way) the
// temporary file disappears and the target stays as it was.
class AtomicFileWriter : public ByteSink {
  public:
    // Where the bytes wait until they are complete.
    enum class Temporary {
        UnnamedWherePossible,  // an unnamed file, or a hidden one where the file system has none
        Hidden,                // always a hidden file (tests take the path of those file systems)
    };

    // Throws FileError naming the target when no temporary file can be created beside it.
    explicit AtomicFileWriter(const std::string& target,
                              Temporary temporary = Temporary::UnnamedWherePossible);
    ~AtomicFileWriter() override;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    void Write(const void* data, std::size_t size) override;
    // Flushes the bytes to disk and gives them their hidden name beside the target; the target
    // is not touched, so several files can be made complete before any of them is published.
    void Complete();
    // Renames the completed file over the target (completing it first when needed); throws
    // FileError naming the target.
    void Publish();
    // Publish through `rename`: 0, or its errno, after which the completed file is still ready
    // (for another try, or for the destructor to remove).
    int TryPublish(const FileRenamer& rename);
    // Complete() and Publish(); a new target is linked into place without a hidden name.
    void Commit();
    bool Unnamed() const { return unnamed_; }  // an O_TMPFILE file (so far without a name)
    const std::string& Target() const { return target_; }

  private:
    void Flush();
    int LinkAs(const std::string& path);  // 0, or the errno of linkat

    std::string target_;
    std::string tempPath_;  // the hidden name, once there is one
    File file_;
    bool unnamed_ = false;
    bool flushed_ = false;
    bool completed_ = false;
    bool committed_ = false;
};

// Writes a whole file in one go through AtomicFileWriter.
void WriteWholeFileAtomically(const std::string& path, const void* data, std::size_t size);

// A file opened for reading and appending (created when missing) under an exclusive advisory
// lock, so a second writer gets a clear error instead of interleaving its bytes.
class LockedFile {
  public:
    // Throws FileError when the file cannot be opened or another process holds the lock.
    explicit LockedFile(const std::string& path, bool create = true);

    int64_t Size() const;
    void Append(const void* data, std::size_t size);                  // at the end; throws on a short write
    void ReadAt(int64_t offset, void* data, std::size_t size) const;  // throws when short
    void Truncate(int64_t size);  // takes back a failed append; throws FileError
    void Sync();
    const std::string& Path() const { return file_.Path(); }

  private:
    File file_;  // closing it releases the lock
};

}  // namespace pixadra
