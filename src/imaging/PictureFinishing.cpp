#include "imaging/PictureFinishing.h"

#include "imaging/ExifOrientation.h"
#include "imaging/Orientation.h"

namespace pixadra {

void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& /*metadata*/, int orientation) {
    TurnUpright(bitmap, orientation);
}

void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata) {
    FinishPicture(bitmap, metadata,
                  metadata.exif.empty() ? kUprightOrientation
                                        : ExifOrientation(metadata.exif.data(), metadata.exif.size()));
}

}  // namespace pixadra
