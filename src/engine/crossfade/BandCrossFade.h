#pragma once
// The cross-fade of a mosaic of any size and format, band by band: the mosaic is read back a
// band at a time, mixed with the same band of the resampled picture and written back in its own
// format, so memory holds the cropped picture and a band, never the whole mosaic.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/crossfade/CrossFade.h"
#include "imaging/Bitmap.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "imaging/TileShape.h"

namespace pixadra {

struct CrossFadeRequest {
    std::string mosaicPath = {};
    std::string inputPath = {};
    int64_t tileCount = 0;
    TileShape shape = TileShape::Landscape;
    int blendPercent = 0;
    // The most pixels the input picture may claim, and a JPEG mosaic libjpeg must hold whole.
    int64_t ceiling = kDefaultPictureCeiling;
    // The cache folder under which a JPEG mosaic's lossless copy is looked for (and the faded
    // one's kept), as the render's; empty: nowhere.
    std::string losslessCopyFolder = {};
    int quality = 90;  // a JPEG written back
    // Set to stop the cross-fade between its steps and bands: Cancelled is thrown and nothing is
    // written. `betweenSteps`, when given, runs before each check (a front end processes its
    // events there, so that its stop button can be pressed).
    const std::atomic<bool>* cancel = nullptr;
    std::function<void()> betweenSteps = {};
};

// The mosaic mixed with the cropped, resampled picture (CrossFadeTheBitmaps' pixels), written
// over the mosaic beside it and renamed into place, in the mosaic's format and with its print
// resolution. A JPEG is faded from its lossless copy when there is one (LosslessCopy.h), so it
// loses detail only once more, when it is encoded. False, the mosaic untouched and the reason in
// `failure`, as CrossFadeTheBitmaps refuses: the mosaic file is the picture, or no mosaic the
// writers make (by its name and layout), a picture does not load, the mosaic's size is no grid of
// the tile count and shape; throws FileError when the result cannot be written and Cancelled when
// stopped, the mosaic untouched both times.
bool CrossFadeMosaicFile(const CrossFadeRequest& request, CrossFadeFailure* failure = nullptr);

// The same cross-fade fitted into a box (FitIntoBox), nothing written. False as above; throws
// only Cancelled.
bool CrossFadePreview(const CrossFadeRequest& request, int boxWidth, int boxHeight, Bitmap& fitted,
                      CrossFadeFailure* failure = nullptr);

}  // namespace pixadra
