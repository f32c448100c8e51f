/*
 * Opens a row-by-row reader for a mosaic file by its name's extension, and provides two helpers
 * the format readers share. OpenMosaicRowReader returns only the streaming readers, or nullptr.
 * OpenMosaicReader falls back to decoding the whole picture, bounded by the ceiling: a TIFF
 * through ReadWholeTiff, anything else through LoadPicture. It then serves that picture's rows
 * from memory through WholePictureReader.
 */
#include "imaging/MosaicReader.h"

#include <cstring>

#include "imaging/MosaicFormat.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"
#include "support/PathNames.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

// A picture read whole, handed out row by row.
class WholePictureReader : public PictureRowReader {
  public:
    explicit WholePictureReader(Bitmap picture) : picture_(std::move(picture)) {
        width_ = picture_.Width();
        height_ = picture_.Height();
    }
    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        // next_ counts the rows already handed out; asking for more than remain throws before
        // anything is copied.
        if (count > height_ - next_) throw DecodeError("More rows asked for than the picture has");
        // Each copy takes a whole Bitmap row, so the caller's stride must be at least the
        // Bitmap's.
        for (int i = 0; i < count; ++i, ++next_)
            std::memcpy(rows + static_cast<std::size_t>(i) * stride, picture_.Row(next_), picture_.Stride());
    }

  private:
    Bitmap picture_;
    int next_ = 0;
};

}  // namespace

void CheckRowClaim(const char* format, const std::string& path, int64_t width, int64_t height,
                   int64_t mostPixels) {
    // With mostPixels 500000, a claim of 1000 x 1000 throws, while 500 x 1000 passes.
    if (mostPixels >= 0 && width * height > mostPixels) {
        throw SizeError("The " + std::string(format) + " picture \"" + path + "\" claims " +
                        PixelSizeText(width, height) + ", more than its data can hold");
    }
}

int DpiOfPixelsPerMetre(int64_t pixelsPerMetre) {
    // 11811 pixels per metre times 0.0254 is 299.9994, which rounds to 300 dpi.
    return static_cast<int>(RoundHalfEven(static_cast<long double>(pixelsPerMetre) * 0.0254L));
}

std::unique_ptr<PictureRowReader> OpenMosaicRowReader(const std::string& path, int64_t ceiling) {
    // An unknown name falls to the DeepZoom case, so both an unknown name and .dzi return nullptr.
    switch (MosaicFormatOfName(path).value_or(MosaicFormat::DeepZoom)) {
        case MosaicFormat::Bmp:
            return OpenBmpRowReader(path);
        case MosaicFormat::Png:
            return OpenPngRowReader(path);
        case MosaicFormat::Tiff:
            return OpenTiffRowReader(path);
        case MosaicFormat::Jpeg:
            return OpenJpegRowReader(path, ceiling);
        case MosaicFormat::DeepZoom:
            break;
    }
    return nullptr;
}

std::unique_ptr<PictureRowReader> OpenMosaicReader(const std::string& path, int64_t ceiling) {
    const std::optional<MosaicFormat> format = MosaicFormatOfName(path);
    std::unique_ptr<PictureRowReader> reader;
    if (format == MosaicFormat::Bmp) reader = OpenBmpRowReader(path);
    if (format == MosaicFormat::Png) reader = OpenPngRowReader(path);
    if (format == MosaicFormat::Jpeg) reader = OpenJpegRowReader(path, ceiling);
    // A TIFF layout the row reader refuses is read whole here. For the other formats, a nullptr
    // falls through to LoadPicture below.
    if (format == MosaicFormat::Tiff) {
        reader = OpenTiffRowReader(path);
        if (!reader) return std::make_unique<WholePictureReader>(ReadWholeTiff(path, ceiling));
    }
    if (reader) return reader;
    // Checked only after the readers, so a .dzi is refused instead of being passed to LoadPicture.
    if (format == MosaicFormat::DeepZoom)
        throw DecodeError("\"" + path + "\" is a zoomable mosaic, which is not read back");
    Bitmap picture;
    PictureLoadFailure failure;
    // LoadPicture reports its failure through the struct, and the message it leaves becomes the
    // DecodeError.
    if (!LoadPicture(path, picture, &failure, ceiling)) throw DecodeError(failure.message);
    return std::make_unique<WholePictureReader>(std::move(picture));
}

}  // namespace pixadra
