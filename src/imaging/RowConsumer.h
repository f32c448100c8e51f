#pragma once
// Where the rows of a picture made band by band go: files being written, a preview being
// shrunk, a report. Rows are 24-bit (blue, green, red), top to bottom, each handed over once.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/AtomicFileWriter.h"

namespace pixadra {

class RowConsumer {
  public:
    virtual ~RowConsumer() = default;
    // `count` rows, `stride` bytes apart, the next ones of the picture. Valid only during the call.
    virtual void AddRows(const uint8_t* rows, std::size_t stride, int count) = 0;
};

// A picture file written row by row beside its target. Complete() once every row is in: the
// file is whole on disk but not yet in place, so several files can be made complete before any
// replaces an earlier one. Publish() moves it into place. A writer destroyed before Publish()
// leaves nothing behind and the target as it was.
class PictureWriter : public RowConsumer {
  public:
    // Throws PixadraError when rows are missing, FileError when the file cannot be written.
    virtual void Complete() = 0;
    virtual void Publish() = 0;
    // Completes, then publishes through `rename`: 0, or its errno, after which the completed
    // file is still ready (for another try, or for the destructor to remove).
    virtual int TryPublish(const FileRenamer& rename) = 0;
    // The message of the last TryPublish that failed, naming the file and the cause; empty when
    // the errno alone says it.
    virtual std::string PublishFailure() const { return {}; }
    // What is left to do after a TryPublish that succeeded and may wait until the files that
    // belong beside the mosaic are in place (a zoomable mosaic removes its old tiles here).
    virtual void FinishPublishing() {}
};

}  // namespace pixadra
