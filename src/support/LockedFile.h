#pragma once
// Files that are appended to, with other writers shut out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/File.h"

namespace pixadra {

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
