/*
 * Builds test pictures and reference results for the zoomable-mosaic tests without using the
 * writer under test. SmoothPicture makes a gradient RGB bitmap. HalvedPicture averages 2 x 2
 * blocks, and LevelPicture repeats that from the layout's top level down to a wanted level, so a
 * test can Crop the expected tile and compare it with Psnr. WriteZoomable feeds a DeepZoomWriter
 * rows in chunks and then publishes, and ReadJpegFile and EntriesOf read back what was written.
 */
#include "DeepZoomFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "imaging/PictureLoader.h"
#include "support/FileSystem.h"

namespace pixadra::testing {

Bitmap SmoothPicture(int width, int height) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width, v = static_cast<double>(y) / height;
            // Each channel stays inside 0..255, so the casts never wrap: sin keeps red in 28..228,
            // green runs 40..219 because v stays below 1, and cos keeps blue in 18..238.
            row[3 * x + 0] = static_cast<uint8_t>(128 + 100 * std::sin(6.0 * u + 2.0 * v));
            row[3 * x + 1] = static_cast<uint8_t>(40 + 180 * v);
            row[3 * x + 2] = static_cast<uint8_t>(128 + 110 * std::cos(4.0 * v - 3.0 * u));
        }
    }
    return picture;
}

Bitmap HalvedPicture(const Bitmap& picture) {
    // Halving rounds up, so an odd side keeps its last pixel: a width of 5 gives 3, and the last
    // column averages only one source column.
    Bitmap halved((picture.Width() + 1) / 2, (picture.Height() + 1) / 2);
    for (int y = 0; y < halved.Height(); ++y) {
        for (int x = 0; x < halved.Width(); ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0, count = 0;
                for (int dy = 0; dy < 2; ++dy) {
                    for (int dx = 0; dx < 2; ++dx) {
                        const int sx = 2 * x + dx, sy = 2 * y + dy;
                        // Past an odd edge the block holds 2 or 1 pixels, and count shrinks to
                        // match; the block's own corner (2x, 2y) is always inside, so count is
                        // never zero.
                        if (sx >= picture.Width() || sy >= picture.Height()) continue;
                        sum += picture.Row(sy)[3 * sx + c];
                        ++count;
                    }
                }
                // Adding count / 2 before dividing rounds halves up: sum 3 over 4 pixels gives (3
                // + 2) / 4 = 1, and 513 over 4 gives 128.
                halved.Row(y)[3 * x + c] = static_cast<uint8_t>((sum + count / 2) / count);
            }
        }
    }
    return halved;
}

Bitmap LevelPicture(const Bitmap& picture, const DeepZoomLayout& layout, int level) {
    Bitmap result = picture;
    // Halves TopLevel - level times; asking for the top level returns an unchanged copy.
    for (int l = layout.TopLevel(); l > level; --l) result = HalvedPicture(result);
    return result;
}

Bitmap Crop(const Bitmap& picture, const PixelRect& rect) {
    Bitmap crop(rect.width, rect.height);
    // Copies one row of the crop per step, starting 3 bytes per pixel into the source at column
    // rect.x; the rect must lie inside the picture.
    for (int y = 0; y < rect.height; ++y)
        std::memcpy(crop.Row(y), picture.Row(rect.y + y) + 3 * rect.x, crop.Stride());
    return crop;
}

double Psnr(const Bitmap& a, const Bitmap& b) {
    EXPECT_EQ(a.Width(), b.Width());
    EXPECT_EQ(a.Height(), b.Height());
    // If the sizes differ, the EXPECTs above have already failed the test, and 0 is returned
    // without reading past the smaller picture; empty pictures also give 0.
    if (a.ByteCount() != b.ByteCount() || a.ByteCount() == 0) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.ByteCount(); ++i) {
        const double d = a.Data()[i] - b.Data()[i];
        squares += d * d;
    }
    if (squares == 0) return std::numeric_limits<double>::infinity();
    // The mean squared error is squares / ByteCount, and PSNR = 10 log10(255^2 / MSE): every byte
    // off by exactly 1 gives MSE 1 and about 48.1 dB.
    return 10 * std::log10(255.0 * 255.0 * static_cast<double>(a.ByteCount()) / squares);
}

void WriteZoomable(const std::string& target, const Bitmap& picture, const DeepZoomOptions& options,
                   int rowsPerCall) {
    DeepZoomWriter writer(target, picture.Width(), picture.Height(), options);
    for (int y = 0; y < picture.Height(); y += rowsPerCall) {
        // The last call takes only the rows that are left: a height of 10 with 7 rows per call
        // gives 7 rows, then 3.
        writer.AddRows(picture.Row(y), picture.Stride(), std::min(rowsPerCall, picture.Height() - y));
    }
    writer.Publish();
}

Bitmap ReadJpegFile(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return DecodeJpeg(bytes.data(), bytes.size(), path, kDefaultPictureCeiling);
}

std::set<std::string> EntriesOf(const std::string& folder) {
    // Collects the entries directly inside the folder, without descending into subfolders.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

}  // namespace pixadra::testing
