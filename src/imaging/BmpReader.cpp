// Our BMP reader: palette pictures of 1, 2, 4 and 8 bits (also RLE4 and RLE8), 24 bits, and 16 or
// 32 bits with any bit masks. Rows are read in blocks and converted a whole row at a time.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/BmpFormat.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {

namespace {

// A row longer than this is still read one at a time, since rowsPerBlock in DecodeRows is at least
// 1.
constexpr int64_t kReadBlockBytes = 1 << 20;

class MemoryBmpSource : public BmpSource {
  public:
    MemoryBmpSource(const uint8_t* data, std::size_t size, const std::string& what)
        : data_(data), size_(size), what_(what) {}
    int64_t Size() const override { return static_cast<int64_t>(size_); }
    void Read(int64_t offset, void* target, std::size_t count) override {
        // The range is tested as offset within size, then count against what is left, so offset +
        // count is never formed and cannot wrap. For example, size 100, offset 90 and count 20
        // fail because 20 > 10.
        if (offset < 0 || static_cast<uint64_t>(offset) > size_ ||
            count > size_ - static_cast<std::size_t>(offset)) {
            FailBmp(what_, "the file ends early");
        }
        if (count > 0) std::memcpy(target, data_ + offset, count);
    }

  private:
    const uint8_t* data_;
    std::size_t size_;
    // `what_` is held by reference, so the name passed in must outlive the source, as it does in
    // DecodeBmp's frame.
    const std::string& what_;
};

class FileBmpSource : public BmpSource {
  public:
    explicit FileBmpSource(const std::string& path) : file_(File::OpenForReading(path)) {
        try {
            // The size is read once at opening, and every later Size() call returns this value.
            size_ = file_.Size();
        } catch (const SystemFileError& e) {
            // Not knowing the size is failing to open it, as far as the reader's user is concerned.
            throw SystemFileError("Cannot open \"" + path + "\": " + std::strerror(e.Code()), e.Code());
        }
    }

    int64_t Size() const override { return size_; }
    void Read(int64_t offset, void* target, std::size_t count) override {
        if (file_.ReadAtMost(offset, target, count) < count) FailBmp(file_.Path(), "the file ends early");
    }

  private:
    File file_;
    int64_t size_ = 0;
};

// How one bit-mask field becomes 0..255: (value * 255 + max / 2) / max, so a full field is 255.
struct Field {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
    std::vector<uint8_t> table;  // for fields of up to 16 bits

    explicit Field(uint32_t m) : mask(m) {
        if (mask == 0) return;
        while (((mask >> shift) & 1) == 0) ++shift;
        max = mask >> shift;
        // A table is built only for fields whose maximum is at most 0xFFFF, at most 65536 entries;
        // wider fields are scaled for each pixel.
        if (max <= 0xFFFF) {
            table.resize(std::size_t{max} + 1);
            for (uint32_t v = 0; v <= max; ++v) table[v] = Scale(v);
        }
    }
    uint8_t Scale(uint32_t value) const {
        // The product is taken in 64 bits, so a 32-bit field times 255 cannot overflow. For a
        // 5-bit field (max 31), a value of 16 gives (4080 + 15) / 31 = 132 and 31 gives 255.
        return static_cast<uint8_t>((uint64_t{value} * 255 + max / 2) / max);
    }
    uint8_t operator()(uint32_t pixel) const {
        // A zero mask leaves max at 0; that channel reads 0 and the division in Scale is never
        // reached.
        if (max == 0) return 0;
        const uint32_t value = (pixel & mask) >> shift;
        return table.empty() ? Scale(value) : table[value];
    }
};

class RowConverter {
  public:
    explicit RowConverter(const BmpLayout& layout)
        : layout_(layout), red_(layout.masks[0]), green_(layout.masks[1]), blue_(layout.masks[2]) {
        // With these masks the little-endian pixel's bytes already lie as blue, green, red,
        // unused, so such rows are copied byte by byte without Field.
        plainBytes_ = layout.bitsPerPixel == 32 && layout.masks[0] == 0xFF0000u &&
                      layout.masks[1] == 0xFF00u && layout.masks[2] == 0xFFu;
    }

    void Convert(const uint8_t* source, uint8_t* target) const {
        const int width = layout_.width;
        const int bits = layout_.bitsPerPixel;
        if (bits == 24) {
            // 24-bit rows are stored in the Bitmap's own blue, green, red order.
            std::memcpy(target, source, std::size_t{3} * width);
        } else if (bits <= 8) {
            PaletteRow(source, target, width, bits);
        } else if (plainBytes_) {
            for (int x = 0; x < width; ++x, source += 4, target += 3) {
                target[0] = source[0];
                target[1] = source[1];
                target[2] = source[2];
            }
        } else if (bits == 16) {
            for (int x = 0; x < width; ++x, source += 2, target += 3)
                Put(uint32_t{source[0]} | (source[1] << 8), target);
        } else {
            for (int x = 0; x < width; ++x, source += 4, target += 3) {
                Put(uint32_t{source[0]} | (uint32_t{source[1]} << 8) | (uint32_t{source[2]} << 16) |
                        (uint32_t{source[3]} << 24),
                    target);
            }
        }
    }

  private:
    void Put(uint32_t pixel, uint8_t* target) const {
        target[0] = blue_(pixel);
        target[1] = green_(pixel);
        target[2] = red_(pixel);
    }

    void PaletteRow(const uint8_t* source, uint8_t* target, int width, int bits) const {
        const uint8_t* palette = layout_.palette.data();
        if (bits == 8) {
            // A byte indexes at most entry 255, and the palette holds 256 entries.
            for (int x = 0; x < width; ++x, target += 3) std::memcpy(target, palette + 3 * source[x], 3);
            return;
        }
        // The leftmost pixel sits in the high bits. At 4 bits, x = 0 shifts by 4 and x = 1 by 0;
        // at 2 bits, x = 3 shifts by 0.
        const int perByte = 8 / bits;
        const int mask = (1 << bits) - 1;
        for (int x = 0; x < width; ++x, target += 3) {
            const int shift = 8 - bits * (x % perByte + 1);
            std::memcpy(target, palette + 3 * ((source[x / perByte] >> shift) & mask), 3);
        }
    }

    // This is a reference, so the converter must not outlive the layout it was built from.
    const BmpLayout& layout_;
    Field red_, green_, blue_;
    bool plainBytes_ = false;
};

int64_t RowStride(const BmpLayout& layout) {
    // Stored rows are padded to a multiple of 4 bytes. Width 3 at 24 bits gives (72 + 31) / 32 * 4
    // = 12 bytes, 9 of them pixels.
    return (int64_t{layout.width} * layout.bitsPerPixel + 31) / 32 * 4;
}

Bitmap DecodeRows(BmpSource& source, const BmpLayout& layout) {
    const int64_t available = source.Size() - layout.pixelOffset;
    const int64_t stride = RowStride(layout);
    Bitmap bitmap(layout.width, layout.height);
    const RowConverter converter(layout);
    const int64_t rowsPerBlock = std::max<int64_t>(1, kReadBlockBytes / stride);
    // The buffer holds one full block, or all rows when the picture is smaller; every later block
    // fits in it.
    std::vector<uint8_t> block(
        static_cast<std::size_t>(std::min<int64_t>(rowsPerBlock, layout.height) * stride));
    for (int64_t first = 0; first < layout.height; first += rowsPerBlock) {
        const int64_t rows = std::min<int64_t>(rowsPerBlock, layout.height - first);
        const int64_t offset = first * stride;
        // The read is capped at what the file holds past this block's start, so a file whose last
        // row lacks its padding is still read.
        const int64_t bytes = std::min(rows * stride, available - offset);
        source.Read(layout.pixelOffset + offset, block.data(), static_cast<std::size_t>(bytes));
        for (int64_t i = 0; i < rows; ++i) {
            const int64_t fileRow = first + i;
            // Bottom-up files store the lowest picture row first: file row 0 goes to y = height -
            // 1.
            const int y = static_cast<int>(layout.topDown ? fileRow : layout.height - 1 - fileRow);
            converter.Convert(block.data() + i * stride, bitmap.Row(y));
        }
    }
    return bitmap;
}

Bitmap DecodeRle(BmpSource& source, const BmpLayout& layout, const std::string& what) {
    const int64_t available = source.Size() - layout.pixelOffset;
    // Run-length data is read whole, because runs and skips do not keep to fixed row positions.
    std::vector<uint8_t> data(static_cast<std::size_t>(available));
    source.Read(layout.pixelOffset, data.data(), data.size());
    Bitmap bitmap(layout.width, layout.height);
    // Fill takes red, green, blue while the palette holds blue, green, red, hence the reversed
    // indices. DecodeBmpRle expects this fill for pixels its skips pass over.
    bitmap.Fill(layout.palette[2], layout.palette[1], layout.palette[0]);
    DecodeBmpRle(layout, data.data(), data.size(), bitmap, what);
    return bitmap;
}

Bitmap DecodeFrom(BmpSource& source, const std::string& what, int64_t ceiling) {
    // The headers and the size claim are checked here, before any pixel block is allocated.
    const BmpLayout layout = ReadBmpLayout(source, what, ceiling);
    if (layout.coding == BmpCoding::Rle8 || layout.coding == BmpCoding::Rle4)
        return DecodeRle(source, layout, what);
    return DecodeRows(source, layout);
}

}  // namespace

// The source only borrows `data` and `what`; both must stay alive until decoding returns.
Bitmap DecodeBmp(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling) {
    MemoryBmpSource source(data, size, what);
    return DecodeFrom(source, what, ceiling);
}

Bitmap ReadBmpFile(const std::string& path, int64_t ceiling) {
    // The path doubles as the name in error messages.
    FileBmpSource source(path);
    return DecodeFrom(source, path, ceiling);
}

}  // namespace pixadra
