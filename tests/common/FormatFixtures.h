#pragma once
// Pictures in the formats phones and cameras write, made by the tests through the formats' own
// libraries: WebP (still and animated), HEIF (HEVC and AV1 coded) and TIFF in its many layouts.
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra::testing {

struct WebpRecipe {
    bool lossless = false;
    bool alpha = false;  // every pixel half transparent
    std::vector<uint8_t> exif{};
    std::vector<uint8_t> iccProfile{};
};
std::vector<uint8_t> EncodeWebp(const Bitmap& bitmap, const WebpRecipe& recipe = {});
// An animation of the frames (all of the first's size), each shown for a tenth of a second.
std::vector<uint8_t> EncodeAnimatedWebp(const std::vector<Bitmap>& frames);

enum class HeifCoding { Hevc, Av1 };
struct HeifRecipe {
    HeifCoding coding = HeifCoding::Hevc;
    int orientation = 1;  // written as irot/imir boxes
    std::vector<uint8_t> iccProfile{};
    int nclxPrimaries = 0;  // an nclx colr box with these primaries (heif_color_primaries), sRGB's curve
};
std::vector<uint8_t> EncodeHeif(const Bitmap& bitmap, const HeifRecipe& recipe = {});

enum class TiffColour { Rgb, Grey, Palette, Cmyk, RgbAlpha };
struct TiffRecipe {
    TiffColour colour = TiffColour::Rgb;
    int bits = 8;  // 8 or 16 (Palette: 8 only)
    bool tiled = false;
    int block = 0;  // rows per strip, or the tiles' side (0: 5 rows, 16-pixel tiles)
    int orientation = 1;
    int pages = 1;  // the pages after the first are black
    std::vector<uint8_t> iccProfile{};
};
// The bitmap as a TIFF in `path`, its colours as the recipe's layout can give them (grey: the
// green channel; palette: a 3-3-2 colour cube; CMYK: C = 255 - R, M = 255 - G, Y = 255 - B, K = 0).
void WriteTiff(const std::string& path, const Bitmap& bitmap, const TiffRecipe& recipe = {});

}  // namespace pixadra::testing
