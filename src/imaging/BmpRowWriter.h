#pragma once
// The mosaic as an uncompressed 24-bit BMP, written band by band.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imaging/RowConsumer.h"
#include "support/AtomicFileWriter.h"

namespace pixadra {

// Rows come top to bottom but a BMP stores them bottom-up, so each band goes to its own place
// in the file; the bytes are those TBigBmp::SaveToStream writes for the same pixels.
class BmpRowWriter : public PictureWriter {
  public:
    // Throws SizeError when the file would pass the 4 GiB of its size field, FileError.
    BmpRowWriter(const std::string& path, int32_t width, int32_t height, int32_t pixelsPerMetre = 3780);
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    void Complete() override;
    void Publish() override;
    int TryPublish(const FileRenamer& rename) override;

  private:
    std::unique_ptr<AtomicFileWriter> file_;
    int32_t width_, height_;
    int32_t next_ = 0;  // the next row expected, from the top
    std::vector<uint8_t> band_;
};

}  // namespace pixadra
