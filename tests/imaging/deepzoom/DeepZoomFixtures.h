#pragma once
// Pictures, an independent halving and comparisons for the zoomable-mosaic tests.
#include <set>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/deepzoom/DeepZoomLayout.h"
#include "imaging/deepzoom/DeepZoomWriter.h"

namespace pixadra::testing {

// Smooth colours that change over the whole picture (JPEG keeps them well).
Bitmap SmoothPicture(int width, int height);
// The picture at half size, each pixel the rounded-half-up mean of its 2 x 2 block (of the 2
// or 1 pixels an odd edge leaves): the definition, pixel by pixel.
Bitmap HalvedPicture(const Bitmap& picture);
// The picture of pyramid level `level`, made by halving it again and again.
Bitmap LevelPicture(const Bitmap& picture, const DeepZoomLayout& layout, int level);
Bitmap Crop(const Bitmap& picture, const PixelRect& rect);
// Peak signal-to-noise ratio in dB over every channel (infinity for equal pictures).
double Psnr(const Bitmap& a, const Bitmap& b);

// Writes the picture as a zoomable mosaic and publishes it, `rowsPerCall` rows per AddRows.
void WriteZoomable(const std::string& target, const Bitmap& picture, const DeepZoomOptions& options = {},
                   int rowsPerCall = 7);
// The JPEG file decoded (fails the test when it does not decode).
Bitmap ReadJpegFile(const std::string& path);
// The names in a folder, hidden ones too.
std::set<std::string> EntriesOf(const std::string& folder);

}  // namespace pixadra::testing
