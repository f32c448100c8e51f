// The cross-fade holds pictures of the mosaic's full size; it mixes the input picture into
// the mosaic's own bitmap so that two of them, not three, are alive at once.
#include "engine/mosaic/CrossFade.h"

#include "engine/matching/TileGrid.h"
#include "imaging/Blend.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/PathNames.h"
namespace pixadra {

bool CropOriginalToGrid(Bitmap& target, const std::string& inputPath, int64_t tileCount, TileShape shape,
                        PictureLoadFailure* failure, int64_t ceiling) {
    try {
        Bitmap picture;
        if (!LoadPicture(inputPath, picture, failure, ceiling)) return false;
        const GridSize grid = CalcTileGrid(picture.Width(), picture.Height(), tileCount, shape);
        if (grid.Columns <= 0 || grid.Rows <= 0) return false;
        const int width = picture.Width() / grid.Columns * grid.Columns;
        const int height = picture.Height() / grid.Rows * grid.Rows;
        if (width == picture.Width() && height == picture.Height()) {
            target = std::move(picture);
        } else {
            target = CropBitmap(picture, 0, 0, width, height);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool CrossFadeTheBitmaps(const std::string& mosaicPath, const std::string& inputPath, int64_t tileCount,
                         TileShape shape, int blendPercent, Bitmap& result, PictureLoadFailure* failure,
                         int64_t ceiling, const std::atomic<bool>* cancel,
                         const std::function<void()>& betweenSteps) {
    const auto stopIfCancelled = [cancel, &betweenSteps] {
        if (betweenSteps) betweenSteps();
        if (cancel != nullptr && cancel->load()) throw Cancelled();
    };
    try {
        result = Bitmap();  // its old content is not needed, its memory may be
        stopIfCancelled();
        Bitmap mosaic;
        // A BMP backs its size with its data (every row, or run-length codes), so it cannot
        // claim much memory it does not hold; the ceiling on pictures read would only refuse
        // the large mosaics that the render accepted.
        const bool bmp = UpperExtension(mosaicPath) == ".BMP";
        if (!LoadPicture(mosaicPath, mosaic, failure, bmp ? kLargestPictureCeiling : ceiling)) return false;
        {
            stopIfCancelled();
            Bitmap original;
            if (!CropOriginalToGrid(original, inputPath, tileCount, shape, failure, ceiling)) return false;
            stopIfCancelled();
            if (!ResampleTo(original, mosaic.Width(), mosaic.Height())) return false;
            stopIfCancelled();
            const long double x = static_cast<long double>(blendPercent) / 100;
            if (!BlendBitmaps(mosaic, original, mosaic, x)) return false;
        }
        stopIfCancelled();
        result = std::move(mosaic);
        return true;
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        return false;
    }
}

}  // namespace pixadra
