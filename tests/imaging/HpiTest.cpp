// HPI files built here: a JPEG picture and a PNG mask whose black pixels turn the picture white.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "support/ByteOrder.h"

namespace pixadra {
namespace {

using Bytes = std::vector<uint8_t>;

// Header, then the PNG part, then the JPEG part (either order is allowed).
Bytes MakeHpi(const Bytes& jpeg, const Bytes& png) {
    // The 28-byte header holds, as little-endian 32-bit values, the JPEG offset and length at
    // bytes 12 and 16 and the PNG offset and length at 20 and 24; the rest stays zero. With a
    // 500-byte PNG the JPEG starts at 528.
    Bytes file(28, 0);
    const int32_t pngOffset = 28;
    const int32_t jpegOffset = pngOffset + static_cast<int32_t>(png.size());
    PutLE32(&file[12], static_cast<uint32_t>(jpegOffset));
    PutLE32(&file[16], static_cast<uint32_t>(jpeg.size()));
    PutLE32(&file[20], static_cast<uint32_t>(pngOffset));
    PutLE32(&file[24], static_cast<uint32_t>(png.size()));
    file.insert(file.end(), png.begin(), png.end());
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    return file;
}

// Pixels from column blackFromX on are black: 0 blackens the whole mask, while the width leaves
// none.
Bitmap Mask(int width, int height, int blackFromX) {
    Bitmap mask(width, height);
    mask.Fill(200, 10, 0);  // any colour that is not black marks picture
    for (int y = 0; y < height; ++y) {
        for (int x = blackFromX; x < width; ++x) std::fill_n(mask.Row(y) + 3 * x, 3, 0);
    }
    return mask;
}

bool IsWhite(const Bitmap& b, int x, int y) {
    const uint8_t* p = b.Row(y) + 3 * x;
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

class Hpi : public ::testing::Test {
  protected:
    Bitmap Load(const Bytes& file, bool expectLoaded = true) {
        const std::string path = folder_.File("picture.hpi");
        testing::WriteBytes(path, file);
        // Starts as 1 x 1 so callers can check that a refused file leaves the bitmap as it was.
        Bitmap bitmap(1, 1);
        EXPECT_EQ(LoadPicture(path, bitmap, kDefaultPictureCeiling), expectLoaded);
        return bitmap;
    }

    testing::TempFolder folder_;
    // Members initialise in declaration order, and each of these three uses the one before;
    // decoded_ is the reference because JPEG is lossy and the loaded picture cannot match picture_
    // exactly.
    const Bitmap picture_ = testing::Gradient(24, 16);
    const Bytes jpeg_ = EncodeJpeg(picture_);
    const Bitmap decoded_ = DecodeJpeg(jpeg_.data(), jpeg_.size(), "picture", kDefaultPictureCeiling);
};

TEST_F(Hpi, BlackMaskPixelsTurnWhiteOverTheCommonArea) {
    struct Case {
        const char* name;
        int maskWidth, maskHeight, blackFromX;
    };
    const Case cases[] = {
        {"all black", 24, 16, 0},         {"no black", 24, 16, 24},
        {"right half black", 24, 16, 12}, {"larger mask", 40, 30, 12},  // only the area common to both counts
        {"smaller mask", 8, 4, 0},
    };
    for (const Case& c : cases) {
        const Bitmap loaded =
            Load(MakeHpi(jpeg_, testing::EncodePng(Mask(c.maskWidth, c.maskHeight, c.blackFromX))));
        ASSERT_EQ(loaded.Width(), 24) << c.name;
        ASSERT_EQ(loaded.Height(), 16) << c.name;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 24; ++x) {
                // A pixel turns white only inside the mask and at or past blackFromX; the 40 x 30
                // mask's extra area is ignored, and the 8 x 4 one whitens only the top-left
                // corner.
                const bool masked = x < c.maskWidth && y < c.maskHeight && x >= c.blackFromX;
                const uint8_t* p = loaded.Row(y) + 3 * x;
                const uint8_t* q = decoded_.Row(y) + 3 * x;
                if (masked) {
                    ASSERT_TRUE(IsWhite(loaded, x, y)) << c.name << " at " << x << "," << y;
                } else {
                    ASSERT_TRUE(std::equal(p, p + 3, q)) << c.name << " at " << x << "," << y;
                }
            }
        }
    }
}

TEST_F(Hpi, BrokenPartsOrHeadersAreRefusedAndLeaveTheBitmap) {
    const Bytes png = testing::EncodePng(Mask(24, 16, 0));
    Bytes cutJpeg(jpeg_.begin(), jpeg_.begin() + static_cast<std::ptrdiff_t>(jpeg_.size() / 2));
    Bytes cutPng(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Bytes pastEnd = MakeHpi(jpeg_, png);
    // Claims one JPEG byte more than the file holds.
    PutLE32(&pastEnd[16], static_cast<uint32_t>(jpeg_.size() + 1));
    Bytes negativeOffset = MakeHpi(jpeg_, png);
    // Stores -28 as the PNG offset.
    PutLE32(&negativeOffset[20], static_cast<uint32_t>(-28));
    Bytes negativeLength = MakeHpi(jpeg_, png);
    // Stores -1 as the PNG length.
    PutLE32(&negativeLength[24], static_cast<uint32_t>(-1));
    Bytes swapped = MakeHpi(jpeg_, png);  // the PNG where the JPEG should be
    // Swaps the 8 header bytes of the JPEG entry with those of the PNG entry, so each offset and
    // length names the other part.
    for (int i = 0; i < 8; ++i) std::swap(swapped[12 + i], swapped[20 + i]);
    // Shorter than the 28-byte header.
    const Bytes shortHeader(20, 0);
    const Bytes cases[] = {MakeHpi(cutJpeg, png),
                           MakeHpi(jpeg_, cutPng),
                           pastEnd,
                           negativeOffset,
                           negativeLength,
                           swapped,
                           shortHeader};
    for (const Bytes& file : cases) {
        const Bitmap bitmap = Load(file, false);
        EXPECT_EQ(bitmap, Bitmap(1, 1)) << "the bitmap stays as it was";
    }
}

TEST_F(Hpi, AReadOnlyFileLoads) {
    const std::string path = folder_.File("locked.hpi");
    testing::WriteBytes(path, MakeHpi(jpeg_, testing::EncodePng(Mask(24, 16, 24))));
    // Read-only permissions, so loading must work without write access to the file.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    Bitmap bitmap;
    ASSERT_TRUE(LoadHpiPicture(path, bitmap, kDefaultPictureCeiling));
    // The mask has no black pixels, so the result is the plain JPEG decode.
    EXPECT_EQ(bitmap, decoded_);
}

}  // namespace
}  // namespace pixadra
