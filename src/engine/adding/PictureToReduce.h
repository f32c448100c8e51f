#pragma once
// A picture loaded to become a tile: with quick decoding a JPEG comes at a fraction of its size,
// so what it is reduced to must follow from the size of the picture itself.
#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/PictureFinishing.h"

namespace pixadra {

struct PictureToReduce {
    Bitmap bitmap;
    // The picture's own size: the bitmap's, or larger when it was decoded at a reduced scale.
    int64_t fullWidth = 0;
    int64_t fullHeight = 0;
    FinishingReport finishing;  // what the loader did to it (its profile, its orientation)
};

// Loads the picture (LoadPicture: false when it does not load). With `quick`, a JPEG is decoded
// at the smallest scale that leaves it at least twice as wide and as high as the size
// ReduceToArea gives the whole picture for `targetArea`; without, it loads as it is.
bool LoadPictureToReduce(const std::string& picturePath, int64_t ceiling, int64_t targetArea, bool quick,
                         PictureToReduce& picture);

}  // namespace pixadra
