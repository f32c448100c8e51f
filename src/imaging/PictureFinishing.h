#pragma once
// The steps every decoded picture goes through before anything else sees its pixels: turned
// upright by its EXIF orientation.
#include "imaging/Bitmap.h"
#include "imaging/EmbeddedMetadata.h"

namespace pixadra {

// Turns `bitmap` upright by `orientation` (ExifOrientation.h). A picture without metadata and
// of orientation 1 is left byte for byte as it is.
void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata, int orientation);
// The same with the orientation of the metadata's EXIF block.
void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata);

}  // namespace pixadra
