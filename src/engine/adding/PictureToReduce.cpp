/*
 * Loads a picture that is to be reduced to a tile, and works out the picture's full size even when
 * a JPEG was decoded at a reduced scale. The scale chooser is passed to LoadPicture only in quick
 * mode. When it runs, it records the full size and the denominator it picked. These are then
 * compared with the decoded bitmap to recover the undecoded size, also when the loader turned the
 * picture a quarter turn.
 */
#include "engine/adding/PictureToReduce.h"

#include "imaging/JpegScale.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"

namespace pixadra {

bool LoadPictureToReduce(const std::string& picturePath, int64_t ceiling, int64_t targetArea, bool quick,
                         PictureToReduce& picture) {
    int denominator = 1, width = 0, height = 0;
    // The chooser captures by reference: LoadPicture calls it with the full size, and the width,
    // height and denominator it writes are read after the load returns.
    const JpegScaleChoice choose = [&](int fullWidth, int fullHeight) {
        int64_t reducedWidth = 0, reducedHeight = 0;
        ReducedSize(fullWidth, fullHeight, targetArea, reducedWidth, reducedHeight);
        width = fullWidth;
        height = fullHeight;
        denominator = SmallestJpegScale(fullWidth, fullHeight, [&](int scaledWidth, int scaledHeight) {
            // For example, with a reduced size of 100 x 75, a scale is accepted only if it leaves
            // at least 200 x 150 pixels.
            return scaledWidth >= 2 * reducedWidth && scaledHeight >= 2 * reducedHeight;
        });
        return denominator;
    };
    if (!LoadPicture(picturePath, picture.bitmap, nullptr, ceiling, quick ? choose : nullptr,
                     &picture.finishing))
        return false;
    picture.fullWidth = picture.bitmap.Width();
    picture.fullHeight = picture.bitmap.Height();
    // A denominator of 1 means either that no chooser ran or that no reduction was chosen, so the
    // bitmap's size already is the full size.
    if (denominator == 1) return true;
    const int scaledWidth = JpegScaledSide(width, denominator),
              scaledHeight = JpegScaledSide(height, denominator);
    // When the bitmap matches neither orientation of the scaled size, the bitmap's own size is
    // kept as the full size.
    if (picture.bitmap.Width() == scaledWidth && picture.bitmap.Height() == scaledHeight) {
        picture.fullWidth = width;
        picture.fullHeight = height;
    } else if (picture.bitmap.Width() == scaledHeight && picture.bitmap.Height() == scaledWidth) {
        // The loader turned it upright by a quarter turn.
        picture.fullWidth = height;
        picture.fullHeight = width;
    }
    return true;
}

}  // namespace pixadra
