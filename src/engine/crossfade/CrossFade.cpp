// The cross-fade holds pictures of the mosaic's full size; it mixes the input picture into
// the mosaic's own bitmap so that two of them, not three, are alive at once.
#include "engine/crossfade/CrossFade.h"

#include "engine/crossfade/WholeBmpMosaic.h"
#include "engine/matching/TileGrid.h"
#include "imaging/Blend.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

using Kind = CrossFadeFailure::Kind;

// The part of the picture that the grid's cells cover.
Bitmap CropToGrid(Bitmap picture, GridSize grid) {
    // Integer division drops the remainder; for example, 1001 x 750 under 20 x 15 cells becomes
    // 1000 x 750.
    const int width = picture.Width() / grid.Columns * grid.Columns;
    const int height = picture.Height() / grid.Rows * grid.Rows;
    // The picture is returned as moved in when nothing needs cropping, so no copy is made.
    if (width == picture.Width() && height == picture.Height()) return picture;
    return CropBitmap(picture, 0, 0, width, height);
}

bool Fail(CrossFadeFailure* failure, Kind kind) {
    if (failure) failure->kind = kind;
    return false;
}

}  // namespace

bool IsMosaicOfGrid(int64_t width, int64_t height, GridSize grid, TileShape shape) {
    // The mosaic fits only when both sides divide evenly into the grid's columns and rows, and the
    // resulting tile size is one that IsWholeTile accepts for the shape.
    if (width % grid.Columns != 0 || height % grid.Rows != 0) return false;
    const int64_t tileWidth = width / grid.Columns, tileHeight = height / grid.Rows;
    return IsWholeTile(tileWidth, tileHeight, shape);
}

bool CropOriginalToGrid(Bitmap& target, const std::string& inputPath, int64_t tileCount, TileShape shape,
                        PictureLoadFailure* failure, int64_t ceiling) {
    // Any exception, from loading or cropping, yields false and leaves target unchanged.
    try {
        Bitmap picture;
        if (!LoadPicture(inputPath, picture, failure, ceiling)) return false;
        const GridSize grid = CalcTileGrid(picture.Width(), picture.Height(), tileCount, shape);
        // A grid without columns or rows is refused before the crop divides by its counts.
        if (grid.Columns <= 0 || grid.Rows <= 0) return false;
        target = CropToGrid(std::move(picture), grid);
        return true;
    } catch (...) {
        return false;
    }
}

bool CrossFadeTheBitmaps(const std::string& mosaicPath, const std::string& inputPath, int64_t tileCount,
                         TileShape shape, int blendPercent, Bitmap& result, CrossFadeFailure* failure,
                         int64_t ceiling, const std::atomic<bool>* cancel,
                         const std::function<void()>& betweenSteps) {
    // Before each check, betweenSteps runs, so a front end can handle a stop press that is then
    // seen through cancel.
    const auto stopIfCancelled = [cancel, &betweenSteps] {
        if (betweenSteps) betweenSteps();
        if (cancel != nullptr && cancel->load()) throw Cancelled();
    };
    try {
        if (failure) {
            *failure = {};
            failure->mosaicPath = mosaicPath;
            failure->inputPath = inputPath;
        }
        PictureLoadFailure* loadFailure = failure ? &failure->picture : nullptr;
        result = Bitmap();  // its old content is not needed, its memory may be
        // Both refusals come before a byte of either picture is read: the save would write over
        // the picture, or write a format the file does not hold.
        if (SameFile(mosaicPath, inputPath)) return Fail(failure, Kind::MosaicIsPicture);
        if (MosaicFileKindOf(mosaicPath) == MosaicFileKind::Other) return Fail(failure, Kind::NotAMosaic);
        stopIfCancelled();
        Bitmap mosaic;
        // The mosaic is loaded first and its full-size bitmap is kept to the end. The original
        // lives in the inner block, so its memory is released before the result is handed back.
        if (!LoadMosaic(mosaicPath, mosaic, loadFailure)) return Fail(failure, Kind::PictureLoad);
        {
            stopIfCancelled();
            Bitmap original;
            if (!LoadPicture(inputPath, original, loadFailure, ceiling))
                return Fail(failure, Kind::PictureLoad);
            const GridSize grid = CalcTileGrid(original.Width(), original.Height(), tileCount, shape);
            // This check comes before IsMosaicOfGrid and CropToGrid, which divide by the column
            // and row counts.
            if (grid.Columns <= 0 || grid.Rows <= 0) return Fail(failure, Kind::Failed);
            if (!IsMosaicOfGrid(mosaic.Width(), mosaic.Height(), grid, shape)) {
                if (failure) {
                    failure->mosaicWidth = mosaic.Width();
                    failure->mosaicHeight = mosaic.Height();
                    failure->tileCount = tileCount;
                    failure->columns = grid.Columns;
                    failure->rows = grid.Rows;
                }
                return Fail(failure, Kind::GridMismatch);
            }
            original = CropToGrid(std::move(original), grid);
            stopIfCancelled();
            // The cropped picture is scaled to the mosaic's exact size, so the two bitmaps blend
            // pixel for pixel.
            if (!ResampleTo(original, mosaic.Width(), mosaic.Height())) return Fail(failure, Kind::Failed);
            stopIfCancelled();
            // For example, a blend of 30 percent gives a factor of 0.3.
            const long double x = static_cast<long double>(blendPercent) / 100;
            // The mosaic serves as both input and output of the blend, so no third full-size
            // bitmap is made.
            if (!BlendBitmaps(mosaic, original, mosaic, x)) return Fail(failure, Kind::Failed);
        }
        stopIfCancelled();
        // The result is set only on success; on every failure path it stays the empty bitmap it
        // was set to at the start.
        result = std::move(mosaic);
        return true;
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        return Fail(failure, Kind::Failed);
    }
}

void ShowCrossFadeFailure(const Messages& messages, const CrossFadeFailure& failure) {
    // The CanNotBlend message is kept for Failed and for PictureLoad; for PictureLoad a postscript
    // describes why the picture did not load.
    LanguageText message = MessageText("CanNotBlend");
    std::string postscript;
    switch (failure.kind) {
        case Kind::NotAMosaic:
            message = MessageText("NotAMosaic", {failure.mosaicPath});
            break;
        case Kind::MosaicIsPicture:
            message = MessageText("MosaicIsPicture", {failure.mosaicPath, failure.inputPath});
            break;
        case Kind::GridMismatch:
            message = MessageText("MosaicDoesNotMatchTiles",
                                  {failure.mosaicPath, std::to_string(failure.mosaicWidth),
                                   std::to_string(failure.mosaicHeight), std::to_string(failure.tileCount),
                                   std::to_string(failure.columns), std::to_string(failure.rows)});
            break;
        case Kind::PictureLoad:
            postscript = PictureFailurePostscript(messages, failure.picture);
            break;
        case Kind::Failed:
            break;
    }
    ShowLanguageDialog(messages, message, DialogKind::Error, DialogButtons::Ok, postscript);
}

}  // namespace pixadra
