/*
 * Chooses the writer and the row reader for a mosaic by its format. Picture formats go to
 * OpenMosaicWriter and OpenMosaicRowReader; the zoomable format is handled here. DeepZoomFile and
 * DeepZoomRows adapt DeepZoomWriter and DeepZoomReader to the PictureWriter and PictureRowReader
 * interfaces, so a render or cross-fade treats the tile folder like any other picture file.
 * Publishing the pyramid takes two steps: TryPublish commits the new tiles, and FinishPublishing
 * removes the old ones afterwards.
 */
#include "imaging/MosaicFiles.h"

#include <cerrno>

#include "imaging/deepzoom/DeepZoomReader.h"
#include "imaging/deepzoom/DeepZoomWriter.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

// The zoomable mosaic as one more row consumer of the render.
class DeepZoomFile : public PictureWriter {
  public:
    DeepZoomFile(const std::string& path, int width, int height, const MosaicWriterOptions& options)
        : writer_(path, width, height, {.quality = options.quality, .dotsPerInch = options.dpi}) {}
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override {
        writer_.AddRows(rows, stride, count);
    }
    void Complete() override { writer_.Complete(); }
    void Publish() override { writer_.Publish(); }
    // The pyramid comes into place by its own renames; a failure leaves the earlier one. The old
    // pyramid goes only in FinishPublishing(), which takes long for many tiles.
    int TryPublish(const FileRenamer&) override {
        // Failures become an errno-style result instead of an exception, with the message kept for
        // PublishFailure: a system error's own code when it is nonzero, otherwise EIO.
        try {
            writer_.Commit();
            return 0;
        } catch (const SystemFileError& error) {
            failure_ = error.what();
            return error.Code() != 0 ? error.Code() : EIO;
        } catch (const FileError& error) {
            failure_ = error.what();
            return EIO;
        }
    }
    std::string PublishFailure() const override { return failure_; }
    void FinishPublishing() override { writer_.CleanUp(); }

  private:
    DeepZoomWriter writer_;
    std::string failure_;
};

class DeepZoomRows : public PictureRowReader {
  public:
    // Copies the reader's size into the base class's fields, which Width and Height return.
    DeepZoomRows(const std::string& path, int64_t ceiling) : reader_(path, 0, ceiling) {
        width_ = reader_.Width();
        height_ = reader_.Height();
    }
    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        reader_.ReadRows(rows, stride, count);
    }

  private:
    DeepZoomReader reader_;
};

}  // namespace

bool MosaicFormatAvailable(MosaicFormat) {
    return true;
}

std::unique_ptr<PictureWriter> OpenMosaicFile(MosaicFormat format, const std::string& path, int64_t width,
                                              int64_t height, const MosaicWriterOptions& options) {
    if (!MosaicFormatAvailable(format))
        throw PixadraError("\"" + path + "\": this version cannot write a mosaic as " +
                           MosaicFormatName(format));
    // Every other format goes to OpenMosaicWriter, which makes its own size check.
    if (format != MosaicFormat::DeepZoom) return OpenMosaicWriter(format, path, width, height, options);
    // DeepZoomWriter takes int sides, so non-positive sizes and sizes past INT32_MAX are refused
    // before the narrowing casts below.
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX)
        throw SizeError("A zoomable mosaic of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels cannot be written");
    return std::make_unique<DeepZoomFile>(path, static_cast<int>(width), static_cast<int>(height), options);
}

std::unique_ptr<PictureRowReader> OpenMosaicFileReader(const std::string& path, int64_t ceiling) {
    // Only a .dzi name gets the tile reader. Any other name goes to OpenMosaicRowReader, which
    // returns nullptr for names and layouts it does not stream.
    if (MosaicFormatOfName(path) == MosaicFormat::DeepZoom)
        return std::make_unique<DeepZoomRows>(path, ceiling);
    return OpenMosaicRowReader(path, ceiling);
}

}  // namespace pixadra
