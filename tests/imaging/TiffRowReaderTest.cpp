// The TIFF row reader of the cross-fade over tiled mosaics whose tiles are damaged: a tile whose
// byte count was cut short must fail the read, in every compression, and not give a wrong area.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "imaging/MosaicReader.h"
#include "imaging/PictureCeiling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr uint32_t kTile = 64;

// A 128 x 64 picture in two tiles of 8-bit RGB, in the compression; as YCbCr (which is read
// whole, not row by row) when asked.
void WriteTiledTiff(const std::string& path, uint16_t compression, bool ycbcr) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tiff, nullptr);
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 2 * kTile);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, kTile);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, ycbcr ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, kTile);
    if (ycbcr) TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    const Bitmap picture = testing::Gradient(static_cast<int>(2 * kTile), static_cast<int>(kTile));
    std::vector<uint8_t> tile(kTile * kTile * 3);
    for (uint32_t column = 0; column < 2; ++column) {
        for (uint32_t y = 0; y < kTile; ++y)
            std::memcpy(tile.data() + y * kTile * 3, picture.Row(static_cast<int>(y)) + column * kTile * 3,
                        kTile * 3);
        ASSERT_GE(TIFFWriteEncodedTile(tiff, column, tile.data(), static_cast<tmsize_t>(tile.size())), 0);
    }
    TIFFClose(tiff);
}

uint32_t Get(const std::vector<uint8_t>& bytes, std::size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + static_cast<std::size_t>(i)];
    return value;
}

// Cuts the second tile's byte count (little-endian classic TIFF) to a third.
void CutSecondTile(const std::string& path) {
    std::vector<uint8_t> bytes = ReadWholeFile(path);
    ASSERT_EQ(bytes[0], 'I');
    const std::size_t ifd = Get(bytes, 4, 4);
    const uint32_t entries = Get(bytes, ifd, 2);
    for (uint32_t i = 0; i < entries; ++i) {
        const std::size_t entry = ifd + 2 + i * 12;
        if (Get(bytes, entry, 2) != TIFFTAG_TILEBYTECOUNTS) continue;
        const int size = Get(bytes, entry + 2, 2) == TIFF_SHORT ? 2 : 4;
        ASSERT_EQ(Get(bytes, entry + 4, 4), 2u);
        // Two values stay in the entry when they fit in its four bytes.
        const std::size_t values = 2 * size <= 4 ? entry + 8 : Get(bytes, entry + 8, 4);
        const std::size_t second = values + static_cast<std::size_t>(size);
        const uint32_t cut = Get(bytes, second, size) / 3;
        for (int b = 0; b < size; ++b)
            bytes[second + static_cast<std::size_t>(b)] = static_cast<uint8_t>(cut >> (8 * b));
        testing::WriteBytes(path, bytes);
        return;
    }
    FAIL() << "no tile byte counts";
}

void ReadAllRows(const std::string& path) {
    const auto reader = OpenMosaicReader(path, kDefaultPictureCeiling);
    std::vector<uint8_t> row(static_cast<std::size_t>(reader->Width()) * 3);
    for (int y = 0; y < reader->Height(); ++y) reader->ReadRows(row.data(), row.size(), 1);
}

TEST(TiffRowReader, ATileCutShortFailsTheReadInEveryCompression) {
    testing::TempFolder folder;
    struct Case {
        int compression;
        bool ycbcr;
    };
    for (const Case c : {Case{COMPRESSION_ADOBE_DEFLATE, false}, Case{COMPRESSION_JPEG, false},
                         Case{COMPRESSION_LZW, false}, Case{COMPRESSION_JPEG, true}}) {
        SCOPED_TRACE(std::to_string(c.compression) + (c.ycbcr ? " YCbCr" : " RGB"));
        const std::string path = folder.File("m.tif");
        WriteTiledTiff(path, static_cast<uint16_t>(c.compression), c.ycbcr);
        EXPECT_NO_THROW(ReadAllRows(path));
        CutSecondTile(path);
        EXPECT_THROW(ReadAllRows(path), DecodeError);
    }
}

}  // namespace
}  // namespace pixadra
