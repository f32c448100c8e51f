// LoadPicture's contract: the reader is chosen by the extension without regard to case; a
// missing, unknown or broken file is false, leaves the caller's bitmap as it was and says why:
// the kind of failure, and a message that names the file and the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

using Bytes = std::vector<uint8_t>;

enum class Content {
    Jpeg,
    Png,
    Gif,
    Bmp,
    Hpi,
    Text,
    Nothing,
    Folder,
    CutJpeg,
    CutPng,
    CutGif,
    CutBmp,
    CutHpi,
    HugeBmp,
    TallestBmp
};

using Kind = PictureLoadFailureKind;
constexpr std::nullopt_t kLoads = std::nullopt;

struct LoadCase {
    const char* name;
    Content content;
    std::optional<Kind> refusal;  // kLoads: the picture loads
    const char* cause;            // a part of the refusal's message besides the file's name
};

const LoadCase kCases[] = {
    {"photo.JpEg", Content::Jpeg, kLoads, ""},
    {"photo.jpeg", Content::Jpeg, kLoads, ""},
    {"PHOTO.JPG", Content::Jpeg, kLoads, ""},
    {"photo.Png", Content::Png, kLoads, ""},
    {"anim.GIF", Content::Gif, kLoads, ""},
    {"scan.bMp", Content::Bmp, kLoads, ""},
    {"cut.hPi", Content::Hpi, kLoads, ""},
    {"dots.in.name.jpg", Content::Jpeg, kLoads, ""},
    {"missing.jpg", Content::Nothing, Kind::Missing, "No such file or directory"},
    // Extensions outside the readers' table are refused even with good content.
    {"photo.psd", Content::Jpeg, Kind::UnknownFormat, "only files ending in .bmp, .jpg"},
    {"photo.tif", Content::Jpeg, Kind::Damaged, "TIFF"},
    {"photo.WebP", Content::Text, Kind::Damaged, "WebP"},
    {"photo.heic", Content::Png, Kind::Damaged, "HEIF"},
    {"photo.jpg.txt", Content::Jpeg, Kind::UnknownFormat, "only files ending in .bmp, .jpg"},
    {"photo", Content::Jpeg, Kind::UnknownFormat, "only files ending in .bmp, .jpg"},
    {"photo.", Content::Png, Kind::UnknownFormat, "only files ending in .bmp, .jpg"},
    // Wrong content under a known extension.
    {"notes.png", Content::Text, Kind::Damaged, "Cannot read the PNG picture"},
    {"notes.jpg", Content::Text, Kind::Damaged, "Cannot read the JPEG picture"},
    {"notes.gif", Content::Text, Kind::Damaged, "Cannot read the GIF picture"},
    {"notes.bmp", Content::Text, Kind::Damaged, "does not begin with \"BM\""},
    {"notes.hpi", Content::Text, Kind::Damaged, "is too short"},
    {"png-named.jpg", Content::Png, Kind::Damaged, "Cannot read the JPEG picture"},
    // Files cut in half.
    {"half.jpg", Content::CutJpeg, Kind::Damaged, "Cannot read the JPEG picture"},
    {"half.png", Content::CutPng, Kind::Damaged, "Cannot read the PNG picture"},
    {"half.gif", Content::CutGif, Kind::Damaged, "Cannot read the GIF picture"},
    {"half.bmp", Content::CutBmp, Kind::Damaged, "bytes of BMP data cannot hold 9 x 7 pixels"},
    {"half.hpi", Content::CutHpi, Kind::Damaged, "is too short"},
    // Headers that claim more pixels than the ceiling, 2^31 rows among them.
    {"huge.bmp", Content::HugeBmp, Kind::TooLarge, "is too large: it claims 20000 x 15000 pixels"},
    {"tallest.bmp", Content::TallestBmp, Kind::TooLarge, "is too large: it claims 9 x 2147483648 pixels"},
    {"album.jpg", Content::Folder, Kind::Unreadable, "Is a directory"},
};

Bytes FirstHalf(const Bytes& bytes) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
}

// A BMP whose header claims other sides than its pixel data has.
Bytes BmpClaiming(Bytes bmp, uint32_t width, uint32_t height) {
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<uint8_t>(width >> (8 * i));
        bmp[22 + i] = static_cast<uint8_t>(height >> (8 * i));
    }
    return bmp;
}

Bytes ContentBytes(Content content, const Bitmap& picture) {
    switch (content) {
        case Content::Jpeg:
            return EncodeJpeg(picture);
        case Content::Png:
            return testing::EncodePng(picture);
        case Content::Gif: {
            testing::GifRecipe recipe{2, 2, {0, 0, 0, 255, 255, 255}, {}};
            testing::GifImage image;
            image.width = 2;
            image.height = 2;
            image.indices = {0, 1, 1, 0};
            recipe.images.push_back(image);
            return testing::EncodeGif(recipe);
        }
        case Content::Bmp: {
            MemorySink sink;
            WriteBmp(picture, sink);
            return sink.bytes;
        }
        case Content::Hpi: {
            const Bytes jpeg = EncodeJpeg(picture);
            Bitmap mask(picture.Width(), picture.Height());
            mask.Fill(255, 255, 255);
            const Bytes png = testing::EncodePng(mask);
            Bytes file(28, 0);
            const uint32_t fields[] = {28, static_cast<uint32_t>(jpeg.size()),
                                       28 + static_cast<uint32_t>(jpeg.size()),
                                       static_cast<uint32_t>(png.size())};
            for (int f = 0; f < 4; ++f) {
                for (int i = 0; i < 4; ++i) file[12 + 4 * f + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
            }
            file.insert(file.end(), jpeg.begin(), jpeg.end());
            file.insert(file.end(), png.begin(), png.end());
            return file;
        }
        case Content::Text: {
            const std::string text = "Just some words, not a picture.\n";
            return Bytes(text.begin(), text.end());
        }
        case Content::CutJpeg:
            return FirstHalf(ContentBytes(Content::Jpeg, picture));
        case Content::CutPng:
            return FirstHalf(ContentBytes(Content::Png, picture));
        case Content::CutGif:
            return FirstHalf(ContentBytes(Content::Gif, picture));
        case Content::CutBmp:
            return FirstHalf(ContentBytes(Content::Bmp, picture));
        case Content::CutHpi:
            return FirstHalf(ContentBytes(Content::Hpi, picture));
        case Content::HugeBmp:
            return BmpClaiming(ContentBytes(Content::Bmp, picture), 20000, 15000);
        case Content::TallestBmp:  // top-down, -2^31 rows
            return BmpClaiming(ContentBytes(Content::Bmp, picture), 9, 0x80000000u);
        case Content::Nothing:
        case Content::Folder:
            break;
    }
    return {};
}

class LoadPictureContract : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadPictureContract, LoadsOrLeavesTheBitmapAndSaysWhy) {
    const LoadCase& c = GetParam();
    testing::TempFolder folder;
    const std::string path = folder.File(c.name);
    const Bitmap picture = testing::Gradient(9, 7);
    if (c.content == Content::Folder) {
        ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
    } else if (c.content != Content::Nothing) {
        testing::WriteBytes(path, ContentBytes(c.content, picture));
    }

    Bitmap bitmap(3, 2);
    bitmap.Fill(11, 22, 33);
    const Bitmap before = bitmap;
    PictureLoadFailure failure;
    ASSERT_EQ(LoadPicture(path, bitmap, &failure, kDefaultPictureCeiling), !c.refusal) << failure.message;
    if (c.refusal) {
        EXPECT_EQ(bitmap, before);
        EXPECT_EQ(failure.kind, *c.refusal) << failure.message;
        EXPECT_EQ(failure.path, path);
        EXPECT_THAT(failure.message, testing::HasSubstr("\"" + path + "\""));
        EXPECT_THAT(failure.message, testing::HasSubstr(c.cause));
    } else if (c.content == Content::Gif) {
        EXPECT_EQ(bitmap.Width(), 2);
    } else {
        EXPECT_EQ(bitmap.Width(), picture.Width());
        EXPECT_EQ(bitmap.Height(), picture.Height());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadPictureContract, ::testing::ValuesIn(kCases), [](const auto& test) {
    std::string name;
    for (char ch : std::string(test.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace
}  // namespace pixadra
