#pragma once
// A tile whose picture cannot be read or decoded ends a render. The user finds it on the
// database edit page, so the message names it as that page lists it: by its number in the
// database and the file name of its picture.
#include <cstdint>
#include <optional>
#include <string>

#include "support/Errors.h"
#include "support/Messages.h"

namespace pixadra {

class DamagedTileError : public DecodeError {
  public:
    // The message names the tile by its offset; WithListedName() gives the user's message.
    DamagedTileError(std::string databaseName, int32_t offset, int32_t size, std::string reason);
    DamagedTileError(const std::string& message, const DamagedTileError& tile);

    std::string databaseName;
    int32_t offset = 0;
    int32_t size = 0;
    std::string reason;  // what failed: reading the stream, decoding it, or scaling it
};

struct ListedTile {
    std::string number;  // as the edit page shows it: zero-padded to the width of the last number
    std::string fileName;
};

// The tile of "<databasePath>.idx" whose stream lies at offset with size; nullopt when the
// index holds none or cannot be read.
std::optional<ListedTile> FindListedTile(const std::string& databasePath, int32_t offset, int32_t size);

// The error again, with the message of section "Messages", key "DamagedTile" (number, file
// name, database, reason), or as it was when the index no longer lists the tile. Looks words
// up, so it runs on the thread that shows dialogs.
DamagedTileError WithListedName(const Messages& messages, const DamagedTileError& error,
                                const std::string& databaseFolder);

}  // namespace pixadra
