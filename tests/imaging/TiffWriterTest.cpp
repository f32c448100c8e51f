// The tiled TIFF writer against the plain way of writing the same file, one tile after the
// other on one thread: the same bytes, whatever the size, the bands the rows come in, the
// resolution and BigTIFF; and a full disk while a row of tiles is being stored is an error.
#include <gtest/gtest.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/FileSizeLimit.h"
#include "common/TestSupport.h"
#include "imaging/Bitmap.h"
#include "imaging/TiffRowWriter.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr int kSide = TiffRowWriter::kTileSide;

// Shading with pixel noise, so that every tile compresses to bytes of its own.
Bitmap NoisyPicture(int width, int height) {
    Bitmap picture(width, height);
    uint32_t state = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.Row(y) + x * 3;
            state = state * 1664525u + 1013904223u;
            p[0] = static_cast<uint8_t>(x + (state >> 28));
            p[1] = static_cast<uint8_t>(y / 2 + (state >> 29));
            p[2] = static_cast<uint8_t>((x ^ y) + (state >> 30));
        }
    return picture;
}

// The reference: libtiff's fields as the writer sets them; each tile (zeros past the picture)
// turned into red, green, blue, each sample minus the one to its left, deflated by zlib at
// level 6 with its run-length strategy, and stored raw, row of tiles by row of tiles.
void WriteOneTileAtATime(const std::string& path, const Bitmap& picture, int dpi, bool big) {
    TIFF* t = TIFFOpen(path.c_str(), big ? "w8" : "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(picture.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(picture.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(t, TIFFTAG_TILEWIDTH, kSide);
    TIFFSetField(t, TIFFTAG_TILELENGTH, kSide);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi > 0 ? static_cast<float>(dpi) : 1.0F);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi > 0 ? static_cast<float>(dpi) : 1.0F);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, dpi > 0 ? RESUNIT_INCH : RESUNIT_NONE);
    TIFFSetField(t, TIFFTAG_SOFTWARE, "Pixadra");
    for (int top = 0; top < picture.Height(); top += kSide)
        for (int left = 0; left < picture.Width(); left += kSide) {
            std::vector<uint8_t> tile(std::size_t{kSide} * kSide * 3, 0);
            for (int y = 0; y < kSide && top + y < picture.Height(); ++y) {
                uint8_t* row = tile.data() + std::size_t{kSide} * 3 * y;
                for (int x = 0; x < kSide && left + x < picture.Width(); ++x) {
                    const uint8_t* p = picture.Row(top + y) + (left + x) * 3;
                    row[3 * x] = p[2];
                    row[3 * x + 1] = p[1];
                    row[3 * x + 2] = p[0];
                }
                for (int i = kSide * 3 - 1; i >= 3; --i) row[i] = static_cast<uint8_t>(row[i] - row[i - 3]);
            }
            z_stream stream{};
            ASSERT_EQ(deflateInit2(&stream, 6, Z_DEFLATED, 15, 8, Z_RLE), Z_OK);
            std::vector<uint8_t> packed(deflateBound(&stream, static_cast<uLong>(tile.size())));
            stream.next_in = tile.data();
            stream.avail_in = static_cast<uInt>(tile.size());
            stream.next_out = packed.data();
            stream.avail_out = static_cast<uInt>(packed.size());
            ASSERT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
            packed.resize(stream.total_out);
            deflateEnd(&stream);
            const uint32_t index =
                TIFFComputeTile(t, static_cast<uint32_t>(left), static_cast<uint32_t>(top), 0, 0);
            ASSERT_GE(TIFFWriteRawTile(t, index, packed.data(), static_cast<tmsize_t>(packed.size())), 0);
        }
    ASSERT_TRUE(TIFFWriteDirectory(t));
    TIFFClose(t);
}

// The picture handed to the writer in bands of the given heights, taken in turn.
void WriteInBands(TiffRowWriter& writer, const Bitmap& picture, const std::vector<int>& bands) {
    for (int y = 0, band = 0; y < picture.Height(); ++band) {
        const int count =
            std::min(bands[static_cast<std::size_t>(band) % bands.size()], picture.Height() - y);
        writer.AddRows(picture.Row(y), picture.Stride(), count);
        y += count;
    }
}

TEST(TiffRowWriterTest, WritesTheBytesOfTheOneTileAtATimeWriter) {
    struct Case {
        int width, height, dpi;
        bool big;
        std::vector<int> bands;
    };
    const Case cases[] = {
        {1, 1, 0, false, {1}},
        {256, 256, 300, false, {256}},
        {300, 200, 0, true, {7, 64}},
        {613, 777, 72, false, {1, 300, 31}},  // four rows of tiles, cut at the right and the bottom
        {1100, 530, 0, true, {530}},          // one band of three rows of tiles
    };
    testing::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const Bitmap picture = NoisyPicture(c.width, c.height);
        WriteOneTileAtATime(folder.File("reference.tif"), picture, c.dpi, c.big);
        TiffRowWriter writer(folder.File("written.tif"), c.width, c.height, c.dpi,
                             c.big ? 0 : int64_t{1} << 32);
        EXPECT_EQ(writer.BigTiff(), c.big);
        WriteInBands(writer, picture, c.bands);
        writer.Publish();
        EXPECT_TRUE(ReadWholeFile(folder.File("written.tif")) == ReadWholeFile(folder.File("reference.tif")));
    }
}

TEST(TiffRowWriterTest, AFullDiskWhileTilesAreStoredIsAnErrorAndPublishesNothing) {
    testing::TempFolder folder;
    const Bitmap picture = NoisyPicture(700, 1300);
    bool failed = false;
    {
        testing::FileSizeLimit limit(200 * 1024);
        try {
            TiffRowWriter writer(folder.File("full.tif"), picture.Width(), picture.Height(), 0);
            WriteInBands(writer, picture, {64});
            writer.Publish();
        } catch (const FileError& error) {
            failed = true;
            EXPECT_NE(std::string(error.what()).find("full.tif"), std::string::npos) << error.what();
        }
    }
    EXPECT_TRUE(failed);
    EXPECT_FALSE(FileExists(folder.File("full.tif")));
}

}  // namespace
}  // namespace pixadra
