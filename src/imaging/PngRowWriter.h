#pragma once
// The mosaic as a 24-bit PNG (libpng), written row by row.
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/RowConsumer.h"

namespace pixadra {

struct PngWriteState;

class PngRowWriter : public PictureWriter {
  public:
    // dpi 0 writes no pHYs chunk. `level` is zlib's, 0 to 9. `text`, when not empty, goes into a
    // tEXt chunk of that keyword. Throws SizeError beyond PNG's sizes, FileError.
    PngRowWriter(const std::string& path, int32_t width, int32_t height, int dpi, int level,
                 const std::string& keyword = {}, const std::string& text = {});
    ~PngRowWriter() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    void Complete() override;
    void Publish() override;
    int TryPublish(const FileRenamer& rename) override;
    // Publish() under another name in the same folder.
    void PublishAs(const std::string& target);
    // A tEXt chunk written after the pixels, just before the file's end (for what is known only
    // once the rows are in), when the file is completed.
    void SetClosingText(const std::string& keyword, const std::string& text);

  private:
    std::unique_ptr<PngWriteState> state_;
};

}  // namespace pixadra
