#include "engine/database/DatabaseWriter.h"

#include <chrono>
#include <thread>
#include <utility>

#include "engine/database/DataFile.h"
#include "engine/database/DataFileCoverage.h"
#include "support/AtomicFileWriter.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/LockedFile.h"
#include "support/PathNames.h"
namespace pixadra {
namespace {

constexpr auto kLockPollInterval = std::chrono::milliseconds(100);

// Size 0 counts only when the file could be measured.
bool IsEmpty(const File& file) {
    try {
        return file.Size() == 0;
    } catch (const FileError&) {
        return false;
    }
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
    if (!data_.IsOpen()) return;
    // Still under the lock: nobody can have appended since. Closing the file releases it.
    if (IsEmpty(data_) && (created_ || !FileExists(path_ + ".idx"))) RemoveFile(path_ + ".dat");
}

bool DatabaseWriter::TryLock() {
    const std::string dataPath = path_ + ".dat";
    for (;;) {
        const bool existed = FileExists(dataPath);
        File data = File::OpenReadWrite(dataPath, File::kCreateIfMissing);
        if (!data.TryLockExclusive()) return false;
        // The writer before may have removed an empty data file while this one waited for it.
        if (data.SameAs(dataPath)) {
            data_ = std::move(data);
            created_ = !existed;
            return true;
        }
    }
}

void DatabaseWriter::RequireDataCoversIndex() const {
    const int64_t size = data_.Size();
    pixadra::RequireDataCoversIndex(path_, size, created_ && size == 0);
}

void DatabaseWriter::TruncateData(int64_t size) {
    try {
        data_.Truncate(size);
    } catch (const FileError&) {
        // The error that brought us here is the one to report.
    }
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
    const int64_t offset = data_.Size();
    if (offset > kMaxDataFileSize - static_cast<int64_t>(jpeg.size())) throw tooLarge(offset);
    const int64_t indexSize = FileSize(indexPath);
    if (indexSize > 0 && indexSize < kIndexHeaderSize) throw DamagedIndex(path_, indexSize);
    pixadra::RequireDataCoversIndex(path_, offset, created_ && offset == 0);

    // The data file first: a failure in between leaves at worst bytes that are cut off again.
    try {
        data_.WriteAt(offset, jpeg.data(), jpeg.size());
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
