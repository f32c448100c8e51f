#include "imaging/PictureFinishing.h"

#include "imaging/ExifOrientation.h"
#include "imaging/Orientation.h"

namespace pixadra {

void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata) {
    if (!metadata.exif.empty()) TurnUpright(bitmap, ExifOrientation(metadata.exif.data(), metadata.exif.size()));
}

}  // namespace pixadra
