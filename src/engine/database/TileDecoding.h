#pragma once
// A stored tile as a picture.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/JpegScale.h"

namespace pixadra {

// The tile's picture decoded, refused when it claims more than `ceiling` pixels (a damaged data
// file is outside data too). Throws FileError when the stream lies outside the data file and
// DamagedTileError when it does not decode, both naming the database and the tile's offset.
Bitmap DecodeTile(const std::string& databasePath, int32_t offset, int32_t size, int64_t ceiling);
// The tile's stream, read already (ReadTileJpeg), decoded at the scale `choose` picks from its
// full size (none: full size); throws DamagedTileError as DecodeTile does.
Bitmap DecodeTileStream(const std::vector<uint8_t>& jpeg, const std::string& databasePath, int32_t offset,
                        int32_t size, int64_t ceiling, const JpegScaleChoice& choose = nullptr);

}  // namespace pixadra
