/*
 * Checks, before tiles are added, that a database's data file reaches the end of the last tile its
 * index places. RequireDataCoversIndex reads the index's header and last record only. When that
 * record ends past the data file, it reads all records, has TilesBeyond find every tile whose data
 * lies past the end, and throws a FileError whose message names those tiles and says how to
 * recover.
 */
#include "engine/database/DataFileCoverage.h"

#include <vector>

#include "engine/database/IndexFormat.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// Where a record's data ends, from the low 32 bits of its offset and size as the index is
// loaded; 0 for a record whose numbers are negative (that tile is damaged in another way).
int64_t DataEnd(const uint8_t* record) {
    const int32_t offset = GetLEInt32(record);
    const int32_t size = GetLEInt32(record + 8);
    // A negative offset or size ends at 0, which no nonnegative data size falls short of, so such
    // a record is never counted as lying beyond.
    if (offset < 0 || size < 0) return 0;
    return static_cast<int64_t>(offset) + size;
}

std::string TileCount(int64_t count) {
    return std::to_string(count) + (count == 1 ? " tile" : " tiles");
}

// "tile 7", "tiles 7 to 9", or "3 tiles from 2 to 9" when others lie between them.
std::string TilesBeyond(const std::vector<uint8_t>& index, int64_t count, int64_t dataSize, int64_t& beyond) {
    // Every record is scanned, not only the last, since earlier ones may also lie past the end.
    int64_t first = -1, last = -1;
    beyond = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (DataEnd(index.data() + kIndexHeaderSize + i * kIndexRecordSize) <= dataSize) continue;
        if (first < 0) first = i;
        last = i;
        ++beyond;
    }
    if (beyond == 1) return "tile " + std::to_string(first);
    const std::string range = std::to_string(first) + " to " + std::to_string(last);
    // Records 7, 8 and 9 beyond give "tiles 7 to 9"; records 2, 7 and 9 give 3 beyond against a
    // span of 8, so "3 tiles from 2 to 9". It is called only after the last record proved to lie
    // beyond, so beyond is at least 1.
    return beyond == last - first + 1 ? "tiles " + range : TileCount(beyond) + " from " + range;
}

}  // namespace

void RequireDataCoversIndex(const std::string& databasePath, int64_t dataSize, bool dataMissing) {
    const std::string indexPath = databasePath + ".idx";
    const File index = File::TryOpenForReading(indexPath);
    if (!index.IsOpen()) return;
    const int64_t size = index.Size();
    // No index, or one without a single whole record, lists no tile whose data could be missing;
    // the other checks deal with it.
    if (size < kIndexHeaderSize + kIndexRecordSize) return;
    uint8_t header[kIndexHeaderSize];
    index.ReadAt(0, header, sizeof header);
    // An index without the current format's magic is left to the other checks.
    if (!HasIndexMagic(header, sizeof header)) return;
    const int64_t count = (size - kIndexHeaderSize) / kIndexRecordSize;
    uint8_t last[kIndexRecordSize];
    // count is at least 1 here, so the last whole record starts at the header plus count - 1
    // records.
    index.ReadAt(kIndexHeaderSize + (count - 1) * kIndexRecordSize, last, sizeof last);
    // Tiles lie in the data file in the index's order, so when the last one fits, all do.
    if (DataEnd(last) <= dataSize) return;

    const std::string dataFile =
        "The data file \"" + databasePath + ".dat\" of database \"" + FileNameOf(databasePath) + "\"";
    if (dataMissing) {
        const std::string advice =
            "Put the data file back, or remove the index \"" + indexPath + "\" to begin the database afresh.";
        throw FileError(dataFile + " is missing, but its index lists " + TileCount(count) +
                        ": no tile can be added to the database. " + advice);
    }
    // Only whole records are read; the bytes of a partial record at the end are left out.
    std::vector<uint8_t> whole(static_cast<std::size_t>(kIndexHeaderSize + count * kIndexRecordSize));
    index.ReadAt(0, whole.data(), whole.size());
    int64_t beyond = 0;
    const std::string tiles = TilesBeyond(whole, count, dataSize, beyond);
    // Picks "that tile" or "those tiles" from how many TilesBeyond found.
    const std::string those = beyond == 1 ? "that tile" : "those tiles";
    const std::string fault = dataFile + " ends at byte " + std::to_string(dataSize) +
                              ", but its index places the data of " + tiles + " (of 0 to " +
                              std::to_string(count - 1) + ") beyond that: the data file has been cut short.";
    const std::string refusal =
        " No tile can be added to the database, as it would be stored where the index places " + those + ".";
    const std::string advice = " Put the whole data file back, or delete " + those +
                               " on the page \"Datenbank bearbeiten\" (pixadra-cli list shows the tiles by "
                               "the same numbers).";
    throw FileError(fault + refusal + advice);
}

}  // namespace pixadra
