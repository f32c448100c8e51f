/*
 * Builds the error for a tile whose picture cannot be used, and renames it for the user. The first
 * constructor names the tile by its offset and size in the data file; WithListedName looks that
 * offset and size up in the database's index through FindListedTile and, when it is found, builds
 * a new error whose message uses the edit page's number and file name while keeping every field of
 * the original.
 */
#include "engine/database/DamagedTile.h"

#include <vector>

#include "engine/database/IndexFormat.h"
#include "support/ByteOrder.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Text.h"
namespace pixadra {

// The base message is composed from the arguments before they are moved into the fields, since the
// base is initialised first, so both message and fields hold the full values.
DamagedTileError::DamagedTileError(std::string name, int32_t tileOffset, int32_t tileSize, std::string why)
    : DecodeError("The tile at offset " + std::to_string(tileOffset) + " with " + std::to_string(tileSize) +
                  " bytes of database \"" + name + "\" cannot be used: " + why),
      databaseName(std::move(name)),
      offset(tileOffset),
      size(tileSize),
      reason(std::move(why)) {}

// Keeps every field of `tile` and replaces only its message.
DamagedTileError::DamagedTileError(const std::string& message, const DamagedTileError& tile)
    : DecodeError(message),
      databaseName(tile.databaseName),
      offset(tile.offset),
      size(tile.size),
      reason(tile.reason) {}

std::optional<ListedTile> FindListedTile(const std::string& databasePath, int32_t offset, int32_t size) {
    std::vector<uint8_t> index;
    try {
        // Any read failure, a missing index included, gives nullopt, so the caller keeps the
        // offset-based message.
        index = ReadWholeFile(databasePath + ".idx");
    } catch (const PixadraError&) {
        return std::nullopt;
    }
    if (index.size() < static_cast<std::size_t>(kIndexHeaderSize)) return std::nullopt;
    // A trailing partial record is ignored; an index of only a header gives count 0 and no match.
    const std::size_t count = (index.size() - kIndexHeaderSize) / kIndexRecordSize;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* record = index.data() + kIndexHeaderSize + i * kIndexRecordSize;
        // Only the low 32 bits of the offset and size fields count, as when the index is loaded.
        if (GetLEInt32(record) != offset || GetLEInt32(record + 8) != size) continue;
        // The edit page's lines: numbers as wide as the last one, 0..9 with one digit, 00..10 with two.
        std::string number = std::to_string(i);
        // With 11 records the last number is "10", so record 3 becomes "03". count is at least 1
        // inside the loop, so count - 1 does not wrap.
        number.insert(0, std::to_string(count - 1).size() - number.size(), '0');
        // When several records share this offset and size, the first one wins.
        return ListedTile{number, DecodeIndexRecord(record).FileName};
    }
    return std::nullopt;
}

DamagedTileError WithListedName(const Messages& messages, const DamagedTileError& error,
                                const std::string& databaseFolder) {
    // The folder is joined to the name with no separator added, so it must already end in one.
    const std::optional<ListedTile> tile =
        FindListedTile(databaseFolder + error.databaseName, error.offset, error.size);
    if (!tile) return error;
    return DamagedTileError(FormatLanguageWord(messages, "Messages", "DamagedTile",
                                               {tile->number, ToDisplayUtf8(tile->fileName),
                                                ToDisplayUtf8(error.databaseName), error.reason}),
                            error);
}

}  // namespace pixadra
