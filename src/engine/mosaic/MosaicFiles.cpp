/*
 * Refuses the formats this version cannot write with a PixadraError that names the path, and hands
 * every other format on to OpenMosaicWriter.
 */
#include "engine/mosaic/MosaicFiles.h"

#include "support/Errors.h"

namespace pixadra {

bool MosaicFormatAvailable(MosaicFormat format) {
    return format != MosaicFormat::DeepZoom;
}

std::unique_ptr<PictureWriter> OpenMosaicFile(MosaicFormat format, const std::string& path, int64_t width,
                                              int64_t height, const MosaicWriterOptions& options) {
    // The check comes before any writer is opened, so nothing is created for a refused format.
    if (!MosaicFormatAvailable(format))
        throw PixadraError("\"" + path + "\": this version cannot write a mosaic as " +
                           MosaicFormatName(format));
    return OpenMosaicWriter(format, path, width, height, options);
}

}  // namespace pixadra
