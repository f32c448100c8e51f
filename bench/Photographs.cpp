/*
 * Supplies the conformance photographs to the benchmarks. It loads those found under the test-data
 * folder, cuts random 4:3 windows from them and resamples the largest one. It also lets a
 * benchmark mark itself skipped with an error when no photograph could be loaded.
 */
#include "Photographs.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"

namespace pixadra {

std::vector<Bitmap> LoadPhotographs() {
    std::vector<Bitmap> photos;
    for (const char* name :
         {"jpeg/libjpeg-turbo/testorig.jpg", "jpeg/libjpeg-turbo/monkey12.jpg",
          "jpeg/pillow/pil_sample_rgb.jpg", "jpeg/jpeg-decoder/crashtest/subtract-with-overflow.jpg",
          "jpeg/jpeg-decoder/crashtest/multiple-0xff-before-eoi.jpg", "gif/giflib/porsche.gif"}) {
        Bitmap photo;
        // A file that fails to load is left out without notice, so the result may be shorter than
        // the list or empty; callers pass its emptiness to PhotographsPresent.
        if (LoadPicture(std::string(PIXADRA_TESTDATA_DIR) + "/" + name, photo, kDefaultPictureCeiling))
            photos.push_back(std::move(photo));
    }
    return photos;
}

Bitmap RandomWindow(const std::vector<Bitmap>& photos, std::mt19937& rng, int smallestUnit,
                    int offsetDivisor) {
    for (;;) {
        // Precondition: `photos` must not be empty, since the modulo would divide by zero.
        const Bitmap& photo = photos[rng() % photos.size()];
        // The largest unit whose 4 x 3 window still fits, e.g. 640 x 480 gives min(160, 160) =
        // 160.
        const int most = std::min(photo.Width() / 4, photo.Height() / 3);
        // A random part below most / 2 plus most / offsetDivisor, raised to at least smallestUnit;
        // with 160 and divisor 2 the unit lies in 80..159.
        const int unit =
            std::max(smallestUnit, static_cast<int>(rng() % static_cast<uint32_t>(std::max(1, most / 2))) +
                                       most / offsetDivisor);
        // smallestUnit can exceed what a small photograph allows; another photograph is drawn
        // then.
        if (unit * 4 > photo.Width() || unit * 3 > photo.Height()) continue;
        // The +1 lets the window touch the right edge: the offset ranges over 0..width - 4 * unit
        // inclusive.
        const int x = static_cast<int>(rng() % static_cast<uint32_t>(photo.Width() - unit * 4 + 1));
        const int y = static_cast<int>(rng() % static_cast<uint32_t>(photo.Height() - unit * 3 + 1));
        return CropBitmap(photo, x, y, unit * 4, unit * 3);
    }
}

Bitmap LargestResampled(const std::vector<Bitmap>& photos, int width, int height) {
    // Precondition: `photos` is not empty; the strict comparison keeps the earlier photograph when
    // two have equal area.
    const Bitmap* largest = &photos[0];
    for (const Bitmap& photo : photos)
        if (int64_t{photo.Width()} * photo.Height() > int64_t{largest->Width()} * largest->Height())
            largest = &photo;
    Bitmap resampled;
    BoxResample(*largest, resampled, width, height);
    return resampled;
}

bool PhotographsPresent(benchmark::State& state, bool present) {
    if (!present) state.SkipWithError("the conformance photographs (../shared/testdata) are not present");
    return present;
}

}  // namespace pixadra
