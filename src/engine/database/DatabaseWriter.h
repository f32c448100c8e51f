#pragma once
// Appending tiles to one database under its write lock: an exclusive flock on the data file,
// held for as long as the writer lives, so a whole adding run is one writer's.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/database/IndexFormat.h"
#include "support/File.h"

namespace pixadra {

class DatabaseWriter {
  public:
    // Takes the lock at once; throws FileError when another writer holds it or the data file
    // cannot be opened or created.
    explicit DatabaseWriter(const std::string& databasePath);
    // Waits for the lock: while another writer holds it, `keepWaiting` is called before each
    // pause of about 100 ms; when it returns false the writer gives up and holds nothing
    // (Locked() is false).
    DatabaseWriter(const std::string& databasePath, const std::function<bool()>& keepWaiting);
    // A data file this writer created and never filled is removed, and so is an empty one with
    // no index beside it: a run that stores nothing leaves no files.
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    bool Locked() const { return data_.IsOpen(); }

    // Throws FileError when the data file ends before the data of the index's last tile (cut
    // short, or missing): a tile appended now would be stored where the index places that one.
    // Append checks this before every tile; a run asks before its first.
    void RequireDataCoversIndex() const;

    // Appends the JPEG to the data file, then the record (offset and size filled in) to the
    // index after its last whole record. A new index is written whole beside its place and
    // renamed into it, so a database is either missing or valid. On any failure both files
    // are cut back to where they were. Refuses, before writing a byte, a tile that would carry
    // the data file past 2^31 - 1 bytes, an index shorter than its header, and a data file that
    // does not cover the index (RequireDataCoversIndex).
    void Append(const std::vector<uint8_t>& jpeg, IndexRecord record);

  private:
    bool TryLock();  // false: another writer holds the lock
    void TruncateData(int64_t size);
    void AppendRecord(const std::vector<uint8_t>& encoded);

    std::string path_;      // the database path, without extension
    File data_;             // the data file, locked
    bool created_ = false;  // it was not there when the lock was taken
};

}  // namespace pixadra
