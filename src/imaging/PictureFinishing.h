#pragma once
// The steps every decoded picture goes through before anything else sees its pixels: turned
// upright by its EXIF orientation.
#include "imaging/Bitmap.h"
#include "imaging/EmbeddedMetadata.h"

namespace pixadra {

// Turns `bitmap` as `metadata` says; a picture without metadata is left byte for byte as it is.
void FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata);

}  // namespace pixadra
