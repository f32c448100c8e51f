#pragma once
// Whole files that replace their target only when complete: a failure or a killed process
// never leaves a damaged file where a good one stood.
#include <cstddef>
#include <functional>
#include <string>

#include "support/ByteSink.h"
#include "support/File.h"

namespace pixadra {

// rename(2) as File::TryRename does it: 0, or the errno. Callers that move files into place take
// one, so tests can make a rename fail or end the process at a chosen step.
using FileRenamer = std::function<int(const std::string& from, const std::string& to)>;

// Empty when a new whole file can be written as `target` (its folder exists and takes new
// files, and the name is not a folder); otherwise the system's reason, e.g. "Permission denied".
std::string WhyNotWritable(const std::string& target);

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
    // For formats that are not written front to back (a BMP's rows go bottom-up, a TIFF's
    // directory is placed after its tiles): bytes at `offset`, and bytes read back.
    void WriteAt(int64_t offset, const void* data, std::size_t size);
    std::size_t ReadAtMost(int64_t offset, void* data, std::size_t size) const;
    // Flushes the bytes to disk and gives them their hidden name beside the target; the target
    // is not touched, so several files can be made complete before any of them is published.
    void Complete();
    // Renames the completed file over the target (completing it first when needed); throws
    // FileError naming the target.
    void Publish();
    // Publish() under another name in the same folder (a name known only once the bytes are).
    void PublishAs(const std::string& target);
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

}  // namespace pixadra
