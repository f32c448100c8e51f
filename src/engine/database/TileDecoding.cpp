#include "engine/database/TileDecoding.h"

#include "engine/database/DamagedTile.h"
#include "engine/database/DataFile.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"
#include "support/PathNames.h"
namespace pixadra {

Bitmap DecodeTile(const std::string& databasePath, int32_t offset, int32_t size, int64_t ceiling) {
    const std::vector<uint8_t> jpeg = ReadTileJpeg(databasePath, offset, size);
    try {
        return DecodeJpeg(jpeg.data(), jpeg.size(), databasePath + ".dat", ceiling);
    } catch (const PixadraError& e) {
        throw DamagedTileError(FileNameOf(databasePath), offset, size, e.what());
    }
}

}  // namespace pixadra
