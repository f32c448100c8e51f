#pragma once
// The data file of a tile database, "<path>.dat": the tiles' JPEG streams one after another,
// each found by the offset and size of its index record. Every procedure takes the database
// path (folder + name) and adds the extension itself.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/IndexFormat.h"

namespace pixadra {

constexpr int64_t kMaxDataFileSize = 2147483647;  // offsets are 32-bit

// Appends one tile through a DatabaseWriter (see there), taking the database's write lock for
// this tile only; throws FileError at once when another writer holds it.
void AppendTile(const std::string& databasePath, const std::vector<uint8_t>& jpeg, IndexRecord record);
// The tile's JPEG stream; throws FileError naming the database when it lies outside the file
// or has no bytes (a damaged record).
std::vector<uint8_t> ReadTileJpeg(const std::string& databasePath, int32_t offset, int32_t size);

}  // namespace pixadra
