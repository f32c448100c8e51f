#pragma once
// The writers a render or a cross-fade puts a mosaic through, and the readers it comes back
// with, by format: the picture formats of imaging and the zoomable mosaic (a folder of tiles).
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/MosaicFormat.h"
#include "imaging/MosaicReader.h"
#include "imaging/RowConsumer.h"

namespace pixadra {

// False for a format this version cannot write (none at present; the refusal's words stay for
// the next one).
bool MosaicFormatAvailable(MosaicFormat format);

// A writer of the format beside `path` (OpenMosaicWriter; DeepZoomWriter for ".dzi"); throws as
// they do, PixadraError for a format that is not available.
std::unique_ptr<PictureWriter> OpenMosaicFile(MosaicFormat format, const std::string& path, int64_t width,
                                              int64_t height, const MosaicWriterOptions& options);

// A row-by-row reader of a mosaic as the writers make it (OpenMosaicRowReader; DeepZoomReader
// for ".dzi"); nullptr for any other name or layout. Throws FileError, DecodeError, and
// PictureTooLargeError for a JPEG above `ceiling` that must be held whole.
std::unique_ptr<PictureRowReader> OpenMosaicFileReader(const std::string& path, int64_t ceiling);

}  // namespace pixadra
