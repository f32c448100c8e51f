/*
 * Maps output names to mosaic formats by their upper-cased extension and opens the matching row
 * writer. MosaicOutputName appends ".bmp" to a name with no known extension, and MosaicFormatOf
 * treats any unknown name as BMP, so the two agree. OpenMosaicWriter checks the size once, then
 * passes each format the options it uses. DeepZoom falls through to a PixadraError, because
 * OpenMosaicFile handles that format itself.
 */
#include "imaging/MosaicFormat.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/JpegRowWriter.h"
#include "imaging/PngRowWriter.h"
#include "imaging/TiffRowWriter.h"
#include "support/Errors.h"
#include "support/PathNames.h"
#include "support/Rounding.h"

namespace pixadra {

std::optional<MosaicFormat> MosaicFormatOfName(const std::string& path) {
    // Comparing upper-cased extensions makes the match case-insensitive: "a.Jpg" and "a.JPG" both
    // give Jpeg.
    const std::string extension = UpperExtension(path);
    if (extension == ".BMP") return MosaicFormat::Bmp;
    if (extension == ".PNG") return MosaicFormat::Png;
    if (extension == ".TIF" || extension == ".TIFF") return MosaicFormat::Tiff;
    if (extension == ".JPG" || extension == ".JPEG") return MosaicFormat::Jpeg;
    if (extension == ".DZI") return MosaicFormat::DeepZoom;
    return std::nullopt;
}

std::string MosaicOutputName(const std::string& path) {
    // "out" becomes "out.bmp"; "out.png" stays as it is.
    return MosaicFormatOfName(path) ? path : path + ".bmp";
}

MosaicFormat MosaicFormatOf(const std::string& outputName) {
    return MosaicFormatOfName(outputName).value_or(MosaicFormat::Bmp);
}

const char* MosaicFormatName(MosaicFormat format) {
    switch (format) {
        case MosaicFormat::Bmp:
            return "BMP";
        case MosaicFormat::Png:
            return "PNG";
        case MosaicFormat::Tiff:
            return "TIFF";
        case MosaicFormat::Jpeg:
            return "JPEG";
        case MosaicFormat::DeepZoom:
            return "DZI";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer.
    return "?";
}

int32_t PixelsPerMetre(int dpi) {
    // Divides by 0.0254 metres per inch: 72 dpi gives 2834.65, rounded to 2835, and 300 dpi gives
    // 11811.
    return static_cast<int32_t>(RoundHalfEven(static_cast<long double>(dpi) / 0.0254L));
}

std::unique_ptr<PictureWriter> OpenMosaicWriter(MosaicFormat format, const std::string& path, int64_t width,
                                                int64_t height, const MosaicWriterOptions& options) {
    // Every writer takes 32-bit sides, so these sizes are refused before the casts; a writer with
    // a smaller limit, such as JPEG, checks again.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        throw SizeError("A mosaic of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels cannot be written");
    const auto w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    switch (format) {
        case MosaicFormat::Bmp:
            // The BMP resolution comes from the kept field first, then from the converted dpi, and
            // otherwise is 3780 pixels per metre.
            return std::make_unique<BmpRowWriter>(path, w, h,
                                                  options.bmpPixelsPerMetre > 0 ? options.bmpPixelsPerMetre
                                                  : options.dpi > 0             ? PixelsPerMetre(options.dpi)
                                                                                : 3780);
        case MosaicFormat::Png:
            return std::make_unique<PngRowWriter>(path, w, h, options.dpi, options.pngCompression);
        case MosaicFormat::Tiff:
            return std::make_unique<TiffRowWriter>(path, w, h, options.dpi, options.bigTiffThreshold);
        case MosaicFormat::Jpeg:
            return std::make_unique<JpegRowWriter>(path, w, h, options.dpi, options.quality);
        case MosaicFormat::DeepZoom:
            break;
    }
    throw PixadraError("\"" + path + "\": the zoomable mosaic is not written by this version");
}

}  // namespace pixadra
