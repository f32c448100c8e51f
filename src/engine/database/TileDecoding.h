#pragma once
// A stored tile as a picture.
#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"

namespace pixadra {

// The tile's picture decoded, refused when it claims more than `ceiling` pixels (a damaged data
// file is outside data too). Throws FileError when the stream lies outside the data file and
// DamagedTileError when it does not decode, both naming the database and the tile's offset.
Bitmap DecodeTile(const std::string& databasePath, int32_t offset, int32_t size, int64_t ceiling);

}  // namespace pixadra
