// The mosaic's own BMP layout (24 bits, uncompressed, 40-byte or longer info header) read a
// block of rows at a time; every other BMP goes to the whole-picture reader.
#include <cstring>
#include <vector>

#include "imaging/BmpWriter.h"
#include "imaging/MosaicReader.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

// Hands out the picture's rows top to bottom in calls of any count. `next_` is the first picture
// row not yet delivered.
class BmpRowReader : public PictureRowReader {
  public:
    BmpRowReader(File file, int width, int height, bool bottomUp, int64_t pixelOffset, int32_t pixelsPerMetre)
        : file_(std::move(file)),
          bottomUp_(bottomUp),
          pixelOffset_(pixelOffset),
          rowBytes_(static_cast<std::size_t>(BmpRowBytes(width))) {
        width_ = width;
        height_ = height;
        resolution_ = {DpiOfPixelsPerMetre(pixelsPerMetre), pixelsPerMetre};
    }

    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        // Asking past the last row throws rather than reading outside the pixel data.
        if (count > height_ - next_)
            throw DecodeError("More rows asked for than \"" + file_.Path() + "\" has");
        // Bottom-up, rows next_ .. next_ + count - 1 are one block ending where row next_ ends.
        const int64_t firstStored = bottomUp_ ? int64_t{height_} - next_ - count : next_;
        block_.resize(rowBytes_ * static_cast<std::size_t>(count));
        file_.ReadAt(pixelOffset_ + firstStored * static_cast<int64_t>(rowBytes_), block_.data(),
                     block_.size());
        for (int i = 0; i < count; ++i) {
            const int stored = bottomUp_ ? count - 1 - i : i;
            // Bottom-up, picture row i of the call is the block's row count - 1 - i, so the rows
            // come out in reversed order. Only the pixels are copied, and the padding is dropped.
            std::memcpy(rows + static_cast<std::size_t>(i) * stride,
                        block_.data() + static_cast<std::size_t>(stored) * rowBytes_,
                        static_cast<std::size_t>(width_) * 3);
        }
        next_ += count;
    }

  private:
    File file_;
    bool bottomUp_;
    int64_t pixelOffset_;
    std::size_t rowBytes_;
    std::vector<uint8_t> block_;
    int next_ = 0;
};

}  // namespace

std::unique_ptr<PictureRowReader> OpenBmpRowReader(const std::string& path) {
    File file = File::OpenForReading(path);
    // 54 bytes are the 14-byte file header plus a 40-byte info header, the shortest info header
    // accepted below.
    uint8_t header[54] = {};
    // nullptr means the file is not in the layout read here, so the caller falls back to the
    // whole-picture reader.
    if (file.ReadAtMost(0, header, sizeof header) < sizeof header || header[0] != 'B' || header[1] != 'M')
        return nullptr;
    const int64_t pixelOffset = GetLE32(header + 10);
    const uint32_t infoSize = GetLE32(header + 14);
    const auto width = static_cast<int32_t>(GetLE32(header + 18));
    const auto height = static_cast<int32_t>(GetLE32(header + 22));
    const uint16_t bits = GetLE16(header + 28);
    const uint32_t compression = GetLE32(header + 30);
    const auto pixelsPerMetre = static_cast<int32_t>(GetLE32(header + 38));
    // INT32_MIN is refused because negating it overflows.
    if (infoSize < 40 || bits != 24 || compression != 0 || width <= 0 || height == 0 || height == INT32_MIN ||
        pixelOffset < 54)
        return nullptr;
    const int32_t rows = height < 0 ? -height : height;
    // Divided, not multiplied: a forged width and height overflow any product.
    const int64_t size = file.Size();
    // The whole stored rows the file holds after the offset must number at least the picture's
    // rows, so ReadRows never runs past the end of the file.
    if (pixelOffset > size || (size - pixelOffset) / BmpRowBytes(width) < rows) {
        throw DecodeError("The BMP picture \"" + path + "\" is shorter than its " + std::to_string(width) +
                          " x " + std::to_string(rows) + " pixels");
    }
    // A positive height means bottom-up storage, and a negative resolution is kept as 0.
    return std::make_unique<BmpRowReader>(std::move(file), width, rows, height > 0, pixelOffset,
                                          pixelsPerMetre < 0 ? 0 : pixelsPerMetre);
}

}  // namespace pixadra
