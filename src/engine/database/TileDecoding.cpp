/*
 * Turns a tile's stored JPEG stream into a bitmap, reading the stream from the data file first
 * when only its offset and size are given. Any decoding failure is rethrown as DamagedTileError
 * naming the database, offset and size.
 */
#include "engine/database/TileDecoding.h"

#include "engine/database/DamagedTile.h"
#include "engine/database/DataFile.h"
#include "imaging/JpegScale.h"
#include "support/Errors.h"
#include "support/PathNames.h"
namespace pixadra {

Bitmap DecodeTile(const std::string& databasePath, int32_t offset, int32_t size, int64_t ceiling) {
    // Errors from ReadTileJpeg leave before the try in DecodeTileStream, so they keep their own
    // type.
    return DecodeTileStream(ReadTileJpeg(databasePath, offset, size), databasePath, offset, size, ceiling);
}

Bitmap DecodeTileStream(const std::vector<uint8_t>& jpeg, const std::string& databasePath, int32_t offset,
                        int32_t size, int64_t ceiling, const JpegScaleChoice& choose) {
    const std::string what = databasePath + ".dat";
    try {
        return DecodeJpegScaled(jpeg.data(), jpeg.size(), what, ceiling, choose);
    } catch (const PixadraError& e) {
        // The decoder's message is kept as the cause.
        throw DamagedTileError(FileNameOf(databasePath), offset, size, e.what());
    }
}

}  // namespace pixadra
