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
#include "support/Messages.h"

namespace pixadra {

// Leaves in `target` the top-left area of the picture at inputPath that the cells of the
// grid for tileCount tiles and the shape cover. False (target untouched) when the picture
// does not load, the grid has no cell, or anything else fails; never throws.
// A picture that does not load says why in `failure`, when given. The picture may claim at
// most `ceiling` pixels.
bool CropOriginalToGrid(Bitmap& target, const std::string& inputPath, int64_t tileCount, TileShape shape,
                        PictureLoadFailure* failure, int64_t ceiling);

struct GridSize;
// True when width x height is Columns x Rows tiles of a size the render gives the shape:
// square, or 4 to 3 (3 to 4) with the long side a multiple of 4.
bool IsMosaicOfGrid(int64_t width, int64_t height, GridSize grid, TileShape shape);

// Why a cross-fade did not give a picture.
struct CrossFadeFailure {
    enum class Kind {
        Failed,           // no cell, no memory, or another failure on the way
        PictureLoad,      // the mosaic or the picture did not load; `picture` says which and why
        NotAMosaic,       // the mosaic file holds no mosaic this program writes
        MosaicIsPicture,  // the mosaic file is the input picture (under any name)
        GridMismatch,     // the mosaic's size is no grid of the tile count and shape
    };
    Kind kind = Kind::Failed;
    PictureLoadFailure picture;
    std::string mosaicPath, inputPath;
    // GridMismatch: the mosaic's size and the grid the picture gives for the tile count.
    int64_t mosaicWidth = 0, mosaicHeight = 0, tileCount = 0;
    int32_t columns = 0, rows = 0;
};

// The mosaic file mixed with the cropped input picture, blendPercent / 100 of the latter
// (0 gives the mosaic, 100 the picture), at the mosaic's size. False, with the reason in
// `failure` when given, when the mosaic file is the picture or no mosaic this program writes
// (both refused before anything is read), when a picture does not load, when the mosaic's size
// is no grid of Columns x Rows whole tiles of the shape for the tile count (the count or shape
// differ from the render's), when memory runs out or anything else fails; `result` is then not
// to be used. Never throws. The input picture may claim at most `ceiling` pixels; the mosaic,
// uncompressed, holds what it claims. Throws only Cancelled, when `cancel` is set between its
// steps (reading, cutting, scaling, mixing); `result` is then empty. `betweenSteps`, when given,
// runs before each of those checks (a front end processes its events there, so that its stop
// button can be pressed).
bool CrossFadeTheBitmaps(const std::string& mosaicPath, const std::string& inputPath, int64_t tileCount,
                         TileShape shape, int blendPercent, Bitmap& result, CrossFadeFailure* failure,
                         int64_t ceiling, const std::atomic<bool>* cancel = nullptr,
                         const std::function<void()>& betweenSteps = {});

// Shows why a cross-fade failed in an error dialog with OK: "CanNotBlend", ending with why a
// picture did not load when that was the failure, or the message of the refusal.
void ShowCrossFadeFailure(const Messages& messages, const CrossFadeFailure& failure);

}  // namespace pixadra
