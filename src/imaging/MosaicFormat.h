#pragma once
// The formats a mosaic is written in, chosen by the output name's extension (case-insensitive).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imaging/RowConsumer.h"

namespace pixadra {

enum class MosaicFormat { Bmp, Png, Tiff, Jpeg, DeepZoom };

// .bmp, .png, .tif/.tiff, .jpg/.jpeg, .dzi; nothing for any other name.
std::optional<MosaicFormat> MosaicFormatOfName(const std::string& path);
// The name a mosaic is written under: the name itself when it has one of the extensions above,
// else the name with ".bmp" appended.
std::string MosaicOutputName(const std::string& path);
// The format of a name MosaicOutputName gave.
MosaicFormat MosaicFormatOf(const std::string& outputName);
// "BMP", "PNG", "TIFF", "JPEG", "DZI".
const char* MosaicFormatName(MosaicFormat format);

// The longest side a JPEG file may have as libjpeg writes it (its JPEG_MAX_DIMENSION); the
// format's own field would allow 65535.
constexpr int64_t kMaxJpegMosaicSide = 65500;
// Above this a TIFF is written as BigTIFF: its 32-bit offsets end at 4 GiB.
constexpr int64_t kBigTiffThreshold = int64_t{1} << 32;
// dpi from 1 to this (a JPEG's density field has 16 bits).
constexpr int kMaxDpi = 65535;

struct MosaicWriterOptions {
    int dpi = 0;       // 0: no print resolution (a BMP keeps its 3780 pixels per metre)
    int quality = 90;  // JPEG
    // A TIFF whose uncompressed pixels and tile table could reach this many bytes is BigTIFF
    // (tests lower it).
    int64_t bigTiffThreshold = kBigTiffThreshold;
    int pngCompression = 6;         // zlib level of PNG files
    int32_t bmpPixelsPerMetre = 0;  // a BMP's resolution field as it is (a cross-fade keeps it); 0: from dpi
};

// A writer of `format` for a picture of width x height pixels at `path`. Throws SizeError when
// the format cannot hold the size, FileError when no file can be started beside the target,
// PixadraError for DeepZoom (not written by these writers).
std::unique_ptr<PictureWriter> OpenMosaicWriter(MosaicFormat format, const std::string& path, int64_t width,
                                                int64_t height, const MosaicWriterOptions& options = {});

// Pixels per metre for a resolution in dots per inch, rounded half to even.
int32_t PixelsPerMetre(int dpi);

}  // namespace pixadra
