// The ceiling on the pixels of a picture read: every reader refuses a header that claims more,
// before it allocates, and the refusal says it is too large with the figures; the ceiling moves.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "support/ByteOrder.h"

namespace pixadra {
namespace {

using Bytes = std::vector<uint8_t>;

void PutBE(Bytes& b, std::size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (bytes - 1 - i)));
}

// Each maker writes the picture in its format; a claimed size other than 0 x 0 replaces the one
// in the header (the data stays that of the small picture).
struct Claim {
    int width = 0;
    int height = 0;
    bool Given() const { return width > 0; }
};

Bytes Bmp(const Bitmap& picture, Claim claim) {
    const auto headers = BmpHeaders24(picture.Width(), picture.Height());
    Bytes file(headers.begin(), headers.end());
    const std::size_t rowBytes = static_cast<std::size_t>(BmpRowBytes(picture.Width()));
    for (int y = picture.Height() - 1; y >= 0; --y) {
        Bytes row(picture.Row(y), picture.Row(y) + picture.Stride());
        row.resize(rowBytes, 0);
        file.insert(file.end(), row.begin(), row.end());
    }
    if (claim.Given()) {
        PutLE32(&file[18], static_cast<uint32_t>(claim.width));
        PutLE32(&file[22], static_cast<uint32_t>(claim.height));
    }
    return file;
}

// Writes the claim into the first start-of-frame marker (any coding).
Bytes WithJpegClaim(Bytes file, Claim claim) {
    for (std::size_t i = 2; claim.Given() && i + 8 < file.size(); ++i) {
        const uint8_t m = file[i + 1];
        if (file[i] == 0xFF && m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            PutBE(file, i + 5, static_cast<uint32_t>(claim.height), 2);
            PutBE(file, i + 7, static_cast<uint32_t>(claim.width), 2);
            break;
        }
    }
    return file;
}

Bytes Baseline(const Bitmap& picture, Claim claim) {
    return WithJpegClaim(EncodeJpeg(picture), claim);
}
Bytes Progressive(const Bitmap& picture, Claim claim) {
    return WithJpegClaim(testing::EncodeJpegCoded(picture, true, false), claim);
}
// Arithmetic coding has no bound of pixels per byte: only the ceiling stops its claims.
Bytes Arithmetic(const Bitmap& picture, Claim claim) {
    return WithJpegClaim(testing::EncodeJpegCoded(picture, false, true), claim);
}

Bytes Png(const Bitmap& picture, Claim claim) {
    Bytes file = testing::EncodePng(picture);
    if (claim.Given()) {
        const std::size_t ihdr = 8 + 4;  // after the signature and the chunk length
        PutBE(file, ihdr + 4, static_cast<uint32_t>(claim.width), 4);
        PutBE(file, ihdr + 8, static_cast<uint32_t>(claim.height), 4);
        PutBE(file, ihdr + 17, static_cast<uint32_t>(crc32(0, file.data() + ihdr, 4 + 13)), 4);
    }
    return file;
}

Bytes Gif(const Bitmap& picture, Claim claim) {
    const int w = picture.Width(), h = picture.Height();
    testing::GifImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.indices.push_back(static_cast<uint8_t>(i % 2));
    Bytes file = testing::EncodeGif({w, h, {255, 0, 0, 0, 0, 255}, {image}});
    if (claim.Given()) {  // the logical screen
        PutLE16(&file[6], static_cast<uint32_t>(claim.width));
        PutLE16(&file[8], static_cast<uint32_t>(claim.height));
    }
    return file;
}

// The JPEG part carries the claim; the mask is the picture's own size.
Bytes Hpi(const Bitmap& picture, Claim claim) {
    const Bytes jpeg = Baseline(picture, claim);
    Bitmap mask(picture.Width(), picture.Height());
    mask.Fill(255, 255, 255);
    const Bytes png = testing::EncodePng(mask);
    Bytes file(28, 0);
    PutLE32(&file[12], 28);
    PutLE32(&file[16], static_cast<uint32_t>(jpeg.size()));
    PutLE32(&file[20], static_cast<uint32_t>(28 + jpeg.size()));
    PutLE32(&file[24], static_cast<uint32_t>(png.size()));
    file.insert(file.end(), jpeg.begin(), jpeg.end());
    file.insert(file.end(), png.begin(), png.end());
    return file;
}

struct Format {
    const char* name;
    const char* extension;
    Bytes (*make)(const Bitmap&, Claim);
};

void PrintTo(const Format& format, std::ostream* out) {
    *out << format.name;
}

const Format kFormats[] = {
    {"Bmp", ".bmp", Bmp},
    {"Baseline", ".jpg", Baseline},
    {"Progressive", ".jpeg", Progressive},
    {"Arithmetic", ".jpg", Arithmetic},
    {"Png", ".png", Png},
    {"Gif", ".gif", Gif},
    {"Hpi", ".hpi", Hpi},
};

class PictureCeilingTest : public ::testing::TestWithParam<Format> {
  protected:
    // Loads the bytes as a file of the format; the bitmap given in must survive a refusal.
    bool Load(const Bytes& file, PictureLoadFailure& failure, Bitmap& bitmap,
              int64_t ceiling = kDefaultPictureCeiling) {
        const std::string path = folder_.File(std::string("picture") + GetParam().extension);
        testing::WriteBytes(path, file);
        return LoadPicture(path, bitmap, &failure, ceiling);
    }

    testing::TempFolder folder_;
};

// 20000 x 15000 is 300 megapixels: above the default ceiling, below the largest bitmap, so
// only the ceiling stands between these few bytes and 900 MB of pixels.
TEST_P(PictureCeilingTest, AHeaderAboveTheDefaultCeilingIsRefusedAsTooLargeBeforeAllocating) {
    const Bytes file = GetParam().make(testing::Gradient(16, 16), {20000, 15000});
    Bitmap bitmap(1, 1);
    const Bitmap before = bitmap;
    PictureLoadFailure failure;
    testing::LargestAllocation largest;
    EXPECT_FALSE(Load(file, failure, bitmap));
    EXPECT_LT(largest.Bytes(), std::size_t{1} << 20);
    EXPECT_EQ(bitmap, before);
    EXPECT_EQ(failure.kind, PictureLoadFailureKind::TooLarge) << failure.message;
    EXPECT_NE(failure.message.find("too large"), std::string::npos) << failure.message;
    EXPECT_NE(failure.message.find("20000 x 15000 pixels (300 megapixels)"), std::string::npos)
        << failure.message;
    EXPECT_NE(failure.message.find("200000000 pixels (200 megapixels)"), std::string::npos)
        << failure.message;
}

// A picture of exactly the ceiling loads; one pixel over is refused, naming both figures.
TEST_P(PictureCeilingTest, TheCeilingCanBeLoweredAndRaised) {
    const Bytes file = GetParam().make(testing::Gradient(40, 30), {});
    Bitmap bitmap;
    PictureLoadFailure failure;
    EXPECT_TRUE(Load(file, failure, bitmap, 40 * 30)) << failure.message;
    EXPECT_EQ(bitmap.Width(), 40);

    EXPECT_FALSE(Load(file, failure, bitmap, 40 * 30 - 1));
    EXPECT_EQ(failure.kind, PictureLoadFailureKind::TooLarge) << failure.message;
    EXPECT_NE(failure.message.find("40 x 30 pixels"), std::string::npos) << failure.message;
    EXPECT_NE(failure.message.find("limit of 1199 pixels"), std::string::npos) << failure.message;
    // Each read has its own ceiling: nothing of the lowered one stays behind.
    EXPECT_TRUE(Load(file, failure, bitmap)) << failure.message;
    EXPECT_FALSE(Load(file, failure, bitmap, 40 * 30 - 1)) << "the ceiling comes with the read";
}

INSTANTIATE_TEST_SUITE_P(Formats, PictureCeilingTest, ::testing::ValuesIn(kFormats),
                         [](const auto& test) { return std::string(test.param.name); });

// A damaged picture is not called too large; a size the data cannot hold is not either.
TEST(PictureCeiling, OtherRefusalsAreNotTooLarge) {
    testing::TempFolder folder;
    const std::string damaged = folder.File("damaged.png");
    testing::WriteBytes(damaged, Bytes{'n', 'o', 't'});
    const std::string unbacked = folder.File("unbacked.jpg");
    testing::WriteBytes(unbacked, Baseline(testing::Gradient(16, 16), {4000, 3000}));
    for (const std::string& path : {damaged, unbacked}) {
        Bitmap bitmap;
        PictureLoadFailure failure;
        EXPECT_FALSE(LoadPicture(path, bitmap, &failure, kDefaultPictureCeiling));
        EXPECT_EQ(failure.kind, PictureLoadFailureKind::Damaged) << failure.message;
        EXPECT_NE(failure.message.find(path), std::string::npos) << failure.message;
    }
    Bitmap bitmap;
    PictureLoadFailure failure;
    failure.kind = PictureLoadFailureKind::TooLarge;
    failure.message = "stale";
    EXPECT_FALSE(LoadPicture(folder.File("missing.gif"), bitmap, &failure, kDefaultPictureCeiling));
    EXPECT_EQ(failure.kind, PictureLoadFailureKind::Missing);
    EXPECT_NE(failure.message.find(folder.File("missing.gif")), std::string::npos) << failure.message;
}

TEST(PictureCeiling, IsHeldWithinOneToTheLargestBitmap) {
    const std::string what = "claim";
    // A claim without a bound from its data, so only the ceiling decides.
    const auto check = [&](int64_t width, int64_t height, int64_t ceiling) {
        CheckPictureClaim({"BMP", what, width, height, 0, -1, ceiling});
    };
    const auto refusedAt = [](int64_t ceiling) {
        return testing::ThrowsMessage<PictureTooLargeError>(
            testing::HasSubstr("limit of " + std::to_string(ceiling) + " pixels"));
    };
    EXPECT_NO_THROW(check(1, 1, 0));
    EXPECT_THAT([&] { check(2, 1, 0); }, refusedAt(1));
    EXPECT_THAT([&] { check(kLargestPictureCeiling, 2, int64_t{1} << 40); },
                refusedAt(kLargestPictureCeiling));
    EXPECT_NO_THROW(check(20000, 10000, kDefaultPictureCeiling));
    EXPECT_THAT([&] { check(20000, 10001, kDefaultPictureCeiling); }, refusedAt(200000000));
}

}  // namespace
}  // namespace pixadra
