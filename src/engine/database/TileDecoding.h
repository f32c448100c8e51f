#pragma once
// A stored tile as a picture.
#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"

namespace pixadra {

// The tile's picture decoded. Throws FileError when the stream lies outside the data file and
// DamagedTileError when it does not decode, both naming the database and the tile's offset.
Bitmap DecodeTile(const std::string& databasePath, int32_t offset, int32_t size);

}  // namespace pixadra
