/*
 * Appends tiles through a DatabaseWriter and reads one tile's JPEG bytes from "<path>.dat", after
 * checking the index's offset and size against the file's length.
 */
#include "engine/database/DataFile.h"

#include "engine/database/DatabaseWriter.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra {
namespace {

std::string DatabaseNameOf(const std::string& databasePath) {
    return FileNameOf(databasePath);
}

}  // namespace

void AppendTile(const std::string& databasePath, const std::vector<uint8_t>& jpeg, IndexRecord record) {
    // The writer lives only for this call, so each appended tile takes the database's write lock
    // on its own.
    DatabaseWriter writer(databasePath);
    writer.Append(jpeg, std::move(record));
}

std::vector<uint8_t> ReadTileJpeg(const std::string& databasePath, int32_t offset, int32_t size) {
    const std::string path = databasePath + ".dat";
    const int64_t length = FileSize(path);
    // A negative result from FileSize, or no file, is reported as a missing data file before the
    // record is judged.
    if (length < 0 || !FileExists(path)) {
        throw FileError("The data file \"" + path + "\" of database \"" + DatabaseNameOf(databasePath) +
                        "\" is missing");
    }
    if (size == 0) {
        // Every tile holds a JPEG stream; a record without one is damaged, not the data file.
        throw FileError("The index of database \"" + DatabaseNameOf(databasePath) +
                        "\" gives the tile at offset " + std::to_string(offset) +
                        " a size of 0 bytes: its record is damaged, so no picture of "
                        "it can be read from the data file");
    }
    // The end is summed in 64 bits: offset 2,147,483,000 with 1,000 bytes gives 2,147,484,000
    // instead of wrapping. For a 1,000-byte file, offset 900 with 100 bytes is read; with 101
    // bytes it throws.
    if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > length) {
        throw FileError("The tile at offset " + std::to_string(offset) + " with " + std::to_string(size) +
                        " bytes lies outside the data file of database \"" + DatabaseNameOf(databasePath) +
                        "\" (" + std::to_string(length) + " bytes)");
    }
    return ReadFileRange(path, offset, size);
}

}  // namespace pixadra
