#pragma once
// The tiles in memory: the session's list that the render, the edit page and the
// synchronisation load what they need into.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ColorSignature.h"
#include "engine/TileGrid.h"
#include "support/Progress.h"

namespace pixadra {

struct TDataBaseTile {
    std::array<ColorSignature, 3> Signatures{};  // by shape code: square, portrait, landscape
    int32_t UseCount = 0;
    std::string Source;
    std::string FileName;
    std::string DataBaseName;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
};

// Entries may be empty (deleted on the edit page, or found again by a synchronisation).
using LoadedTileList = std::vector<std::unique_ptr<TDataBaseTile>>;

struct Session;

// Makes the cell show the tile at `index` of the list: found, with the tile's source and place.
void PlaceTileInCell(TTile& cell, int32_t index, const TDataBaseTile& tile);

// How LoadDataBase reads an index.
struct LoadingOptions {
    bool clear = true;       // empty the list first; false appends (a render loads several)
    bool namesOnly = false;  // only the names (what synchronising compares), no signatures
};

// Appends the tiles of "<databasePath>.idx" to the session's tiles (after emptying the list when
// `clear`); a damaged
// index (shorter than its header, or without the header magic) shows the warning
// "DamagedDataBase" and loads nothing. A tile whose picture no tile shape can be cut from is
// loaded with its UseCount at the maximum, so it is never chosen. Throws FileError when the
// index cannot be opened (the list is then unchanged).
void LoadDataBase(Session& session, const std::string& databasePath, const LoadingOptions& options = {},
                  const Progress& progress = {});
// Rewrites the index from the session's non-empty entries: the new index is written beside the
// old one, the old one becomes "<path>.idx~", then the new one takes its place.
void SaveDataBaseIndex(const Session& session, const std::string& databasePath,
                       const Progress& progress = {});

}  // namespace pixadra
