/*
 * Builds the real-photo tile database and the input picture that the render benchmarks share, once
 * per process, inside the temporary folder that the static PhotoData owns. Later calls return the
 * same object. Its `present` flag tells whether the photographs could be loaded at all.
 */
#include "PhotoDatabase.h"

#include <random>
#include <vector>

#include "Photographs.h"
#include "engine/adding/AddPictures.h"
#include "imaging/BmpWriter.h"
#include "imaging/Resampling.h"

namespace pixadra {

PhotoData& Photos() {
    static PhotoData data;
    // The lambda runs only on the first call; without photographs it returns false at once, and
    // `present` stays false for every later call.
    static const bool made = [] {
        const std::vector<Bitmap> photos = LoadPhotographs();
        if (photos.empty()) return false;
        testing::TestSession session;
        std::mt19937 rng(8);
        // `added` counts only windows that AddPicture accepted, so a rejected window is replaced
        // by a fresh random one until 2,000 are stored.
        for (int added = 0; added < kPhotoTiles;) {
            Bitmap picture;
            BoxResample(RandomWindow(photos, rng, 4, 2), picture, 400, 300);
            if (AddPicture(session, picture, data.folder + "pictures/p" + std::to_string(added) + ".jpg",
                           data.folder + "photos", 90000, false, nullptr, 0))
                ++added;
        }
        // The input is written as an uncompressed BMP, so the renders read it without JPEG loss.
        const Bitmap input = LargestResampled(photos, 2560, 1920);
        data.input = data.folder + "input.bmp";
        SaveBitmapAsBmp(input, data.input);
        return true;
    }();
    data.present = made;
    return data;
}

}  // namespace pixadra
