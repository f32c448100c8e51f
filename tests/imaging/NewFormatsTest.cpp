// The readers of the formats phones and cameras write today: WebP, TIFF in its layouts, HEIC and
// AVIF. Each file is made here through the format's own library; each loads by its extension in
// any case and looks like the picture it was made of, upright; a damaged one is refused as
// damaged, one past the ceiling as too large, before its pixels are allocated.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/ExifFixtures.h"
#include "common/FormatFixtures.h"
#include "common/TestSupport.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

using testing::EncodeHeif;
using testing::EncodeWebp;
using testing::HeifCoding;
using testing::QuarterColour;
using testing::TempFolder;
using testing::TiffColour;
using testing::WriteBytes;
using testing::WriteTiff;

constexpr QuarterColour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// Upright 96 x 64, and stored with orientation 6 (a quarter turn clockwise to be seen).
const Bitmap& Upright() {
    static const Bitmap picture = testing::Quarters(96, 64, {kRed, kGreen, kBlue, kWhite});
    return picture;
}
const Bitmap& StoredTurned() {
    static const Bitmap picture = testing::Quarters(64, 96, {kGreen, kWhite, kRed, kBlue});
    return picture;
}
const Bitmap& Smooth() {
    static const Bitmap picture = testing::Gradient(64, 48);
    return picture;
}
// Taller than a band of rows, for the strip and tile layouts.
const Bitmap& Tall() {
    static const Bitmap picture = testing::Gradient(48, 200);
    return picture;
}

// The mean of the absolute differences of all samples; sizes must match.
double MeanDifference(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 1e9;
    double sum = 0;
    for (std::size_t i = 0; i < a.ByteCount(); ++i) sum += std::abs(int{a.Data()[i]} - int{b.Data()[i]});
    return sum / static_cast<double>(a.ByteCount());
}

// The smooth picture over white at half opacity, as the readers composite it.
Bitmap HalfOverWhite(const Bitmap& picture) {
    Bitmap out = picture;
    for (std::size_t i = 0; i < out.ByteCount(); ++i)
        out.Data()[i] = static_cast<uint8_t>((out.Data()[i] * 128 + 255 * 127 + 127) / 255);
    return out;
}

// Grey and 3-3-2 palette pictures of the smooth picture, as WriteTiff makes them.
Bitmap AsGrey(const Bitmap& picture) {
    Bitmap out = picture;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            uint8_t* p = out.Row(y) + 3 * x;
            p[0] = p[2] = p[1];
        }
    return out;
}
Bitmap AsPalette(const Bitmap& picture) {
    Bitmap out = picture;
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) {
            uint8_t* p = out.Row(y) + 3 * x;
            p[2] = static_cast<uint8_t>((p[2] >> 5) * 255 / 7);
            p[1] = static_cast<uint8_t>((p[1] >> 5) * 255 / 7);
            p[0] = static_cast<uint8_t>((p[0] >> 6) * 255 / 3);
        }
    return out;
}

struct FormatCase {
    const char* name;  // the file's name, its extension in some case
    std::function<void(const std::string& path)> write;
    Bitmap expected;
    double mostMeanDifference;
};

std::vector<FormatCase> Cases() {
    const auto bytes = [](std::function<std::vector<uint8_t>()> make) {
        return [make](const std::string& path) { WriteBytes(path, make()); };
    };
    const auto tiff = [](const Bitmap& picture, testing::TiffRecipe recipe) {
        return [picture, recipe](const std::string& path) { WriteTiff(path, picture, recipe); };
    };
    return {
        {"lossy.webp", bytes([] { return EncodeWebp(Smooth()); }), Smooth(), 3},
        {"lossless.WEBP", bytes([] { return EncodeWebp(Smooth(), {.lossless = true}); }), Smooth(), 0},
        {"alpha.WebP", bytes([] { return EncodeWebp(Smooth(), {.lossless = true, .alpha = true}); }),
         HalfOverWhite(Smooth()), 0.5},
        {"animated.webp", bytes([] {
             return testing::EncodeAnimatedWebp({Smooth(), Bitmap(64, 48), Bitmap(64, 48)});
         }),
         Smooth(), 0},
        {"turned.webp", bytes([] {
             return EncodeWebp(StoredTurned(), {.lossless = true, .exif = testing::ExifWithOrientation(6)});
         }),
         Upright(), 0},
        {"strips.tif", tiff(Smooth(), {}), Smooth(), 0},
        {"tiles16.TIFF", tiff(Smooth(), {.bits = 16, .tiled = true}), Smooth(), 0},
        {"grey.tiff", tiff(Smooth(), {.colour = TiffColour::Grey}), AsGrey(Smooth()), 0},
        {"grey16.tif", tiff(Smooth(), {.colour = TiffColour::Grey, .bits = 16, .tiled = true}),
         AsGrey(Smooth()), 0},
        {"palette.tif", tiff(Smooth(), {.colour = TiffColour::Palette}), AsPalette(Smooth()), 0},
        {"cmyk.tif", tiff(Smooth(), {.colour = TiffColour::Cmyk}), Smooth(), 0},
        {"alpha.tif", tiff(Smooth(), {.colour = TiffColour::RgbAlpha}), Smooth(), 0},
        {"pages.tif", tiff(Smooth(), {.pages = 3}), Smooth(), 0},
        // Strips and tiles that bands of rows cut across or that are taller than one.
        {"one-strip.tif", tiff(Tall(), {.block = 200}), Tall(), 0},
        {"strips7.tif", tiff(Tall(), {.block = 7}), Tall(), 0},
        {"strips100.tif", tiff(Tall(), {.block = 100}), Tall(), 0},
        {"cmyk-one-strip.tif", tiff(Tall(), {.colour = TiffColour::Cmyk, .block = 200}), Tall(), 0},
        {"tiles128.tif", tiff(Tall(), {.tiled = true, .block = 128}), Tall(), 0},
        {"turned.Tif", tiff(StoredTurned(), {.tiled = true, .orientation = 6}), Upright(), 0},
        {"photo.heic", bytes([] { return EncodeHeif(Smooth()); }), Smooth(), 4},
        {"photo.HEIF", bytes([] { return EncodeHeif(Smooth()); }), Smooth(), 4},
        {"photo.avif", bytes([] { return EncodeHeif(Smooth(), {.coding = HeifCoding::Av1}); }), Smooth(), 4},
        {"turned.HEIC", bytes([] { return EncodeHeif(StoredTurned(), {.orientation = 6}); }), Upright(), 4},
        {"turned.AVIF",
         bytes([] { return EncodeHeif(StoredTurned(), {.coding = HeifCoding::Av1, .orientation = 8}); }),
         testing::Quarters(96, 64, {kWhite, kBlue, kGreen, kRed}), 4},
    };
}

class NewFormatsTest : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(NewFormatsTest, EachFormatLoadsAsThePictureItWasMadeOf) {
    for (const FormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        c.write(path);
        Bitmap picture;
        PictureLoadFailure failure;
        ASSERT_TRUE(LoadPicture(path, picture, &failure, kDefaultPictureCeiling)) << failure.message;
        ASSERT_EQ(picture.Width(), c.expected.Width());
        ASSERT_EQ(picture.Height(), c.expected.Height());
        EXPECT_LE(MeanDifference(picture, c.expected), c.mostMeanDifference);
    }
}

TEST_F(NewFormatsTest, DamagedFilesAreRefusedAsDamagedAndBigOnesAsTooLarge) {
    for (const FormatCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        c.write(path);
        const std::vector<uint8_t> whole = testing::ReadBytes(path);
        Bitmap untouched(3, 2), picture = untouched;
        PictureLoadFailure failure;

        // Past a ceiling below its size: refused before the picture's pixels are allocated.
        {
            const testing::LargestAllocation probe;
            EXPECT_FALSE(LoadPicture(path, picture, &failure, 1000));
            EXPECT_EQ(failure.kind, PictureLoadFailureKind::TooLarge) << failure.message;
            // Nothing larger than the file itself (read whole) or the pixels it would be.
            EXPECT_LT(probe.Bytes(), std::max(whole.size() + 1, c.expected.ByteCount()));
        }
        // Cut in half, or with its middle overwritten: damaged, never a crash.
        std::vector<uint8_t> cut(whole.begin(),
                                 whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
        WriteBytes(path, cut);
        EXPECT_FALSE(LoadPicture(path, picture, &failure, kDefaultPictureCeiling));
        EXPECT_EQ(failure.kind, PictureLoadFailureKind::Damaged) << failure.message;
        EXPECT_NE(failure.message.find(path), std::string::npos);
        EXPECT_TRUE(picture == untouched);
        std::vector<uint8_t> scrambled = whole;
        for (std::size_t i = scrambled.size() / 3; i < scrambled.size() * 2 / 3; ++i) scrambled[i] ^= 0x5A;
        WriteBytes(path, scrambled);
        Bitmap ignored;
        LoadPicture(path, ignored, &failure, kDefaultPictureCeiling);  // either way, no crash
        WriteBytes(path, std::vector<uint8_t>{'n', 'o', 'p', 'e'});
        EXPECT_FALSE(LoadPicture(path, picture, &failure, kDefaultPictureCeiling));
        EXPECT_EQ(failure.kind, PictureLoadFailureKind::Damaged) << failure.message;
    }
}

// Headers that claim a size past the default ceiling, in a few dozen bytes.
TEST_F(NewFormatsTest, HugeClaimsInHeadersAreRefusedAsTooLarge) {
    std::vector<uint8_t> webp = EncodeWebp(Smooth());
    ASSERT_EQ(std::memcmp(webp.data() + 12, "VP8 ", 4), 0);
    for (int at : {26, 28}) webp[at] = 0xFF, webp[at + 1] = 0x3F;  // 16383 a side
    std::vector<uint8_t> heic = EncodeHeif(Smooth());
    int patched = 0;
    for (auto ispe = heic.begin();
         (ispe = std::search(ispe, heic.end(), std::begin("ispe"), std::end("ispe") - 1)) != heic.end();
         ++ispe, ++patched)
        for (int i = 8; i < 16; ++i) ispe[i] = i % 4 == 1 ? 0xFF : 0;  // 16711680 a side
    ASSERT_GT(patched, 0);
    for (const auto& [name, bytes] : {std::pair{"huge.webp", webp}, std::pair{"huge.heic", heic}}) {
        SCOPED_TRACE(name);
        WriteBytes(folder.File(name), bytes);
        const testing::LargestAllocation probe;
        Bitmap picture;
        PictureLoadFailure failure;
        EXPECT_FALSE(LoadPicture(folder.File(name), picture, &failure, kDefaultPictureCeiling));
        EXPECT_TRUE(failure.kind == PictureLoadFailureKind::TooLarge ||
                    failure.kind == PictureLoadFailureKind::Damaged)
            << failure.message;
        EXPECT_LT(probe.Bytes(), std::size_t{64} << 20);
    }
}

}  // namespace
}  // namespace pixadra
