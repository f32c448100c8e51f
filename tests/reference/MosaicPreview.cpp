#include "reference/MosaicPreview.h"

#include <new>
#include <vector>

#include "imaging/Resampling.h"

namespace pixadra {

bool FitMosaicIntoBox(const TBigBmp& mosaic, Bitmap& target, int boxWidth, int boxHeight) {
    try {
        // One converted row at a time; the resampler asks for a row at most twice in a row.
        std::vector<uint8_t> row(static_cast<std::size_t>(mosaic.Width) * 3 + 1);
        int converted = -1;
        const SourceRows rows = [&](int y) -> const uint8_t* {
            if (y != converted) {
                mosaic.ConvertRow(y, row.data());
                converted = y;
            }
            return row.data();
        };
        return FitRowsIntoBox(mosaic.Width, mosaic.Height, rows, target, boxWidth, boxHeight);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace pixadra
