#pragma once
// The writers a render or a cross-fade puts a mosaic through, by format.
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/MosaicFormat.h"
#include "imaging/RowConsumer.h"

namespace pixadra {

// False for a format this version cannot write (the zoomable mosaic, so far).
bool MosaicFormatAvailable(MosaicFormat format);

// A writer of the format beside `path` (OpenMosaicWriter); PixadraError for a format that is
// not available.
std::unique_ptr<PictureWriter> OpenMosaicFile(MosaicFormat format, const std::string& path, int64_t width,
                                              int64_t height, const MosaicWriterOptions& options);

}  // namespace pixadra
