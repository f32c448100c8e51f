// Embedded colour profiles: a picture is converted to sRGB by its profile in every format that
// carries one (JPEG's APP2 parts, PNG's iCCP, WebP's ICCP, TIFF's tag, HEIF's colr box); an sRGB
// profile, or none, leaves the very bytes of today; a profile that does not parse is ignored
// and said so.
#include <gtest/gtest.h>
#include <lcms2.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/ExifFixtures.h"
#include "common/FormatFixtures.h"
#include "common/TestSupport.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::TempFolder;
using testing::WriteBytes;

// An RGB profile of the given primaries (x, y of red, green, blue) with sRGB's white and curve.
Bytes RgbProfile(const double (&primaries)[6], bool srgbCurve = true) {
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504);
    const cmsCIExyYTRIPLE triple{
        {primaries[0], primaries[1], 1}, {primaries[2], primaries[3], 1}, {primaries[4], primaries[5], 1}};
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve =
        srgbCurve ? cmsBuildParametricToneCurve(nullptr, 4, srgb) : cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &triple, curves);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    cmsFreeToneCurve(curve);
    return bytes;
}

// Red and green swapped: what is stored as red is to be shown green, and the other way round.
Bytes SwapProfile() {
    return RgbProfile({0.30, 0.60, 0.64, 0.33, 0.15, 0.06});
}
Bytes AdobeLikeProfile() {
    return RgbProfile({0.64, 0.33, 0.21, 0.71, 0.15, 0.06}, false);
}
Bytes SrgbProfile() {
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

Bytes IccpChunk(const Bytes& profile) {
    Bytes chunk = {'p', 'r', 'o', 'f', 0, 0};
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    Bytes packed(size);
    compress(packed.data(), &size, profile.data(), static_cast<uLong>(profile.size()));
    chunk.insert(chunk.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(size));
    return chunk;
}

// A picture of one colour, written with `profile` in each format that can carry one.
struct Carrier {
    const char* name;
    std::function<void(const std::string& path, const Bitmap& picture, const Bytes& profile)> write;
    int tolerance;
};
const Carrier kCarriers[] = {
    {"parts.jpg",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         WriteBytes(path, testing::WithJpegIccProfile(EncodeJpeg(picture, 95), profile, 100));
     },
     6},
    {"one.jpeg",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         WriteBytes(path, testing::WithJpegIccProfile(EncodeJpeg(picture, 95), profile));
     },
     6},
    {"iccp.png",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         WriteBytes(path, testing::WithPngChunk(testing::EncodePng(picture), "iCCP", IccpChunk(profile)));
     },
     1},
    {"iccp.webp",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         WriteBytes(path, testing::EncodeWebp(picture, {.lossless = true, .iccProfile = profile}));
     },
     1},
    {"tag.tif",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         testing::WriteTiff(path, picture, {.iccProfile = profile});
     },
     1},
    {"colr.heic",
     [](const std::string& path, const Bitmap& picture, const Bytes& profile) {
         WriteBytes(path, testing::EncodeHeif(picture, {.iccProfile = profile}));
     },
     8},
};

Bitmap Plain(uint8_t red, uint8_t green, uint8_t blue) {
    Bitmap picture(48, 32);
    picture.Fill(red, green, blue);
    return picture;
}

class ColourProfileTest : public ::testing::Test {
  protected:
    Bitmap Load(const std::string& path, FinishingReport* report = nullptr) {
        Bitmap picture;
        PictureLoadFailure failure;
        EXPECT_TRUE(LoadPicture(path, picture, &failure, kDefaultPictureCeiling, nullptr, report))
            << failure.message;
        return picture;
    }
    TempFolder folder;
};

TEST_F(ColourProfileTest, AProfileThatSwapsRedAndGreenIsUndoneInEveryFormat) {
    for (const Carrier& carrier : kCarriers) {
        SCOPED_TRACE(carrier.name);
        const std::string path = folder.File(carrier.name);
        carrier.write(path, Plain(230, 40, 40), SwapProfile());
        FinishingReport report;
        const Bitmap picture = Load(path, &report);
        ASSERT_FALSE(picture.Empty());
        EXPECT_TRUE(report.profileConverted);
        const uint8_t* p = picture.Row(picture.Height() / 2) + 3 * (picture.Width() / 2);
        EXPECT_NEAR(p[2], 40, carrier.tolerance);   // red
        EXPECT_NEAR(p[1], 230, carrier.tolerance);  // green
        EXPECT_NEAR(p[0], 40, carrier.tolerance);   // blue
    }
}

// Adobe RGB's green is more saturated than sRGB's: read as sRGB, a photo looks dull; converted,
// a moderate green comes out greener, and grey stays grey.
TEST_F(ColourProfileTest, AnAdobeRgbPhotoComesOutWithItsOwnSaturation) {
    const Bitmap stored = Plain(110, 170, 110);
    WriteBytes(folder.File("adobe.jpg"),
               testing::WithJpegIccProfile(EncodeJpeg(stored, 95), AdobeLikeProfile()));
    const Bitmap picture = Load(folder.File("adobe.jpg"));
    const uint8_t* p = picture.Row(10) + 30;
    EXPECT_GT(p[1] - p[2], 60 + 10);  // green over red: 60 as stored
    WriteBytes(folder.File("grey.jpg"),
               testing::WithJpegIccProfile(EncodeJpeg(Plain(128, 128, 128), 95), AdobeLikeProfile()));
    const Bitmap grey = Load(folder.File("grey.jpg"));
    const uint8_t* g = grey.Row(10) + 30;
    EXPECT_LE(std::abs(g[0] - g[1]) + std::abs(g[1] - g[2]), 2);
}

// A HEIF picture may give its primaries in an nclx box instead of a profile: Display P3's
// green, like Adobe RGB's, is more saturated than sRGB's.
TEST_F(ColourProfileTest, HeifPrimariesOtherThanSrgbAreConverted) {
    WriteBytes(folder.File("p3.heic"), testing::EncodeHeif(Plain(110, 170, 110), {.nclxPrimaries = 12}));
    WriteBytes(folder.File("709.heic"), testing::EncodeHeif(Plain(110, 170, 110), {.nclxPrimaries = 1}));
    FinishingReport p3Report, srgbReport;
    const Bitmap p3 = Load(folder.File("p3.heic"), &p3Report);
    const Bitmap srgb = Load(folder.File("709.heic"), &srgbReport);
    EXPECT_TRUE(p3Report.profileConverted);
    EXPECT_FALSE(srgbReport.profileConverted);
    const uint8_t* a = p3.Row(10) + 30;
    const uint8_t* b = srgb.Row(10) + 30;
    EXPECT_NEAR(b[1] - b[2], 60, 8);
    EXPECT_GT(a[1] - a[2], b[1] - b[2] + 8);
}

// No profile, an sRGB profile, a damaged or unparsable one: the same bytes as today.
TEST_F(ColourProfileTest, SrgbAndUnusableProfilesLeaveTheBytesAsToday) {
    const Bitmap stored = testing::Gradient(48, 32);
    const Bytes plain = EncodeJpeg(stored, 90);
    WriteBytes(folder.File("plain.jpg"), plain);
    const Bitmap expected = Load(folder.File("plain.jpg"));
    Bytes cmyk = SrgbProfile();
    std::memcpy(cmyk.data() + 16, "CMYK", 4);  // a CMYK profile cannot describe RGB pixels
    Bytes cutParts = testing::WithJpegIccProfile(plain, SwapProfile(), 100);
    const auto second = std::search(cutParts.begin() + 20, cutParts.end(), std::begin("ICC_PROFILE"),
                                    std::end("ICC_PROFILE") - 1);
    ASSERT_NE(second, cutParts.end());
    second[12] = 9;  // the parts no longer count up to their number
    const struct {
        const char* what;
        Bytes file;
        bool ignored;
    } cases[] = {
        {"sRGB", testing::WithJpegIccProfile(plain, SrgbProfile()), false},
        {"garbage", testing::WithJpegIccProfile(plain, Bytes(400, 0x41)), true},
        {"CMYK", testing::WithJpegIccProfile(plain, cmyk), true},
        {"parts missing", cutParts, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(folder.File("odd.jpg"), c.file);
        FinishingReport report;
        EXPECT_TRUE(Load(folder.File("odd.jpg"), &report) == expected);
        EXPECT_EQ(report.profileIgnored, c.ignored);
        EXPECT_FALSE(report.profileConverted);
    }
}

}  // namespace
}  // namespace pixadra
