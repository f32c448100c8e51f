/*
 * Wraps a File that is locked exclusively on construction. Every other method forwards to that
 * same File, so all reads and writes happen while the lock is held. The lock ends when file_
 * closes.
 */
#include "support/LockedFile.h"

#include "support/Errors.h"

namespace pixadra {

LockedFile::LockedFile(const std::string& path, bool create)
    : file_(File::OpenReadWrite(path, create ? File::kCreateIfMissing : File::kMustExist)) {
    // The lock attempt does not wait. If it throws, the already constructed file_ is destroyed and
    // the file closes.
    if (!file_.TryLockExclusive()) {
        throw FileError("\"" + path +
                        "\" is being written by another process; try again when it has finished");
    }
}

int64_t LockedFile::Size() const {
    return file_.Size();
}

void LockedFile::Append(const void* data, std::size_t size) {
    // Seeking before every write makes each append land after whatever a Truncate or an earlier
    // write left.
    file_.SeekToEnd();
    file_.WriteAll(data, size);
}

void LockedFile::ReadAt(int64_t offset, void* data, std::size_t size) const {
    file_.ReadAt(offset, data, size);
}

void LockedFile::Truncate(int64_t size) {
    file_.Truncate(size);
}

void LockedFile::Sync() {
    file_.Sync();
}

}  // namespace pixadra
