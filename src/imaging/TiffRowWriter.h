#pragma once
// The mosaic as a tiled TIFF (libtiff), 24-bit RGB, Deflate with the horizontal predictor,
// written one row of tiles at a time.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/RowConsumer.h"

namespace pixadra {

struct TiffWriteState;

class TiffRowWriter : public PictureWriter {
  public:
    static constexpr int kTileSide = 256;

    // dpi 0 writes the resolution as 1 / 1 without a unit. A file whose uncompressed pixels
    // and tables could pass `bigTiffThreshold` bytes is written as BigTIFF. Throws SizeError,
    // FileError.
    TiffRowWriter(const std::string& path, int32_t width, int32_t height, int dpi,
                  int64_t bigTiffThreshold = int64_t{1} << 32);
    ~TiffRowWriter() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    void Complete() override;
    void Publish() override;
    int TryPublish(const FileRenamer& rename) override;
    bool BigTiff() const;

  private:
    void WriteTileRow();

    std::unique_ptr<TiffWriteState> state_;
};

// The most bytes a tiled, Deflate-compressed TIFF of width x height could take (every tile
// stored as it is, plus Deflate's framing and the tables).
int64_t TiffSizeBound(int64_t width, int64_t height);

}  // namespace pixadra
