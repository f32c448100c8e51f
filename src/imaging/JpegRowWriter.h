#pragma once
// The mosaic as a baseline JPEG (libjpeg-turbo), written row by row.
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/RowConsumer.h"

namespace pixadra {

struct JpegWriteState;

class JpegRowWriter : public PictureWriter {
  public:
    // dpi 0 leaves the JFIF density at 1:1 without a unit. Throws SizeError for sides beyond
    // kMaxJpegMosaicSide, FileError.
    JpegRowWriter(const std::string& path, int32_t width, int32_t height, int dpi, int quality);
    ~JpegRowWriter() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    void Complete() override;
    void Publish() override;
    int TryPublish(const FileRenamer& rename) override;

  private:
    std::unique_ptr<JpegWriteState> state_;
};

}  // namespace pixadra
