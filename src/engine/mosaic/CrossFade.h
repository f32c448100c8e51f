#pragma once
// The cross-fade of a finished mosaic with its input picture: the picture is cut to the area
// that the mosaic's cells cover, resampled to the mosaic's size and mixed into it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/PictureLoader.h"
#include "imaging/TileShape.h"

namespace pixadra {

// Leaves in `target` the top-left area of the picture at inputPath that the cells of the
// grid for tileCount tiles and the shape cover. False (target untouched) when the picture
// does not load, the grid has no cell, or anything else fails; never throws.
// A picture that does not load says why in `failure`, when given. The picture may claim at
// most `ceiling` pixels.
bool CropOriginalToGrid(Bitmap& target, const std::string& inputPath, int64_t tileCount, TileShape shape,
                        PictureLoadFailure* failure = nullptr, int64_t ceiling = kDefaultPictureCeiling);

// The mosaic file mixed with the cropped input picture, blendPercent / 100 of the latter
// (0 gives the mosaic, 100 the picture), at the mosaic's size. False when a picture does not
// load, the grid has no cell, memory runs out or anything else fails; `result` is then not
// to be used; a picture that does not load says why in `failure`, when given. The input picture
// may claim at most `ceiling` pixels. Throws only Cancelled, when `cancel` is set between its
// steps (reading, cutting, scaling, mixing); `result` is then empty. `betweenSteps`, when given,
// runs before each of those checks (a front end processes its events there, so that its stop
// button can be pressed).
bool CrossFadeTheBitmaps(const std::string& mosaicPath, const std::string& inputPath, int64_t tileCount,
                         TileShape shape, int blendPercent, Bitmap& result,
                         PictureLoadFailure* failure = nullptr, int64_t ceiling = kDefaultPictureCeiling,
                         const std::atomic<bool>* cancel = nullptr,
                         const std::function<void()>& betweenSteps = {});

}  // namespace pixadra
