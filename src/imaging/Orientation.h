#pragma once
// Turning a picture upright by its EXIF orientation (ExifOrientation.h): mirrored, turned a half
// or a quarter turn, or both. Orientations 5 to 8 swap width and height.
#include "imaging/Bitmap.h"

namespace pixadra {

// The picture as it is to be seen; 1 and values outside 2 .. 8 leave it untouched.
void TurnUpright(Bitmap& bitmap, int orientation);

}  // namespace pixadra
