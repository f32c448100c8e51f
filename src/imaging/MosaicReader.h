#pragma once
// Reading a finished mosaic back row by row (for the cross-fade), in the format of its name,
// so that a mosaic of any size is read in bounded memory.
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/Bitmap.h"

namespace pixadra {

struct PictureResolution {
    int dpi = 0;                 // 0: none given
    int32_t pixelsPerMetre = 0;  // a BMP's own field, kept as it is (0 for other formats)
};

class PictureRowReader {
  public:
    virtual ~PictureRowReader() = default;
    int Width() const { return width_; }
    int Height() const { return height_; }
    PictureResolution Resolution() const { return resolution_; }
    // The next `count` rows, 24-bit, top to bottom, `stride` bytes apart. Throws DecodeError
    // (naming the file) for bytes that do not decode, FileError when the file cannot be read.
    virtual void ReadRows(uint8_t* rows, std::size_t stride, int count) = 0;

  protected:
    int width_ = 0;
    int height_ = 0;
    PictureResolution resolution_;
};

// A reader for the picture at `path` by its extension (.bmp, .png, .tif/.tiff, .jpg/.jpeg).
// The layouts the mosaic writers make (24-bit uncompressed BMP, 8-bit RGB PNG without
// interlacing, 8-bit RGB TIFF, JPEG in colour or grey) are read row by row; any other picture
// of those formats, and a picture of any other name LoadPicture reads, is read whole, holding at
// most `ceiling` pixels, and handed out row by row.
// Throws DecodeError, FileError, PictureTooLargeError.
std::unique_ptr<PictureRowReader> OpenMosaicReader(const std::string& path, int64_t ceiling);

// A row-by-row reader of the layouts the mosaic writers make, by the name's extension; nullptr
// for any other name or layout. A JPEG that libjpeg must hold whole (of several scans) may have
// at most `ceiling` pixels. Throws as OpenMosaicReader.
std::unique_ptr<PictureRowReader> OpenMosaicRowReader(const std::string& path, int64_t ceiling);

// Readers of one format each (OpenMosaicReader chooses); nullptr when the file has a layout
// they do not read row by row.
std::unique_ptr<PictureRowReader> OpenBmpRowReader(const std::string& path);
std::unique_ptr<PictureRowReader> OpenPngRowReader(const std::string& path);
std::unique_ptr<PictureRowReader> OpenTiffRowReader(const std::string& path);
std::unique_ptr<PictureRowReader> OpenJpegRowReader(const std::string& path, int64_t ceiling);
// A whole TIFF picture of any layout libtiff reads, at most `ceiling` pixels.
Bitmap ReadWholeTiff(const std::string& path, int64_t ceiling);

// For the readers: a picture whose file cannot hold its claimed pixels (`mostPixels`, the most
// its bytes can describe in its coding; negative: no bound) is refused with SizeError before
// anything is allocated for it. There is no ceiling: rows are read a few at a time.
void CheckRowClaim(const char* format, const std::string& path, int64_t width, int64_t height,
                   int64_t mostPixels);

// dpi from pixels per metre, rounded half to even (0 for 0).
int DpiOfPixelsPerMetre(int64_t pixelsPerMetre);

}  // namespace pixadra
