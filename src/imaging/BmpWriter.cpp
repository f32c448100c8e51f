/*
 * Builds 24-bit BMP files. BmpRowBytes and BmpFits24 size the padded rows and refuse files beyond
 * the 32-bit size field, and BmpHeaders24 fills the 54 header bytes. WriteBmp sends the headers
 * and then the rows from bottom to top to a sink, and SaveBitmapAsBmp runs it through an
 * AtomicFileWriter and commits only once the whole file is written.
 */
#include "imaging/BmpWriter.h"

#include <cstring>
#include <limits>
#include <vector>

#include "support/AtomicFileWriter.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

constexpr uint32_t kHeadersSize = 14 + 40;

}  // namespace

int64_t BmpRowBytes(int64_t width) {
    // Rounds 3 bytes per pixel up to a multiple of 4; for example, width 5 gives (15 + 3) / 4 * 4
    // = 16.
    return (width * 3 + 3) / 4 * 4;
}

bool BmpFits24(int64_t width, int64_t height) {
    // Capping the width first keeps width * 3 inside 64 bits.
    if (width < 0 || height < 0 || width > kMaxBmpFileBytes) return false;
    // Divided rather than multiplied: rows times height may pass 64 bits.
    const int64_t rowBytes = BmpRowBytes(width);
    // A width of 0 gives empty rows, which fit for any height.
    return rowBytes == 0 || height <= (kMaxBmpFileBytes - kHeadersSize) / rowBytes;
}

std::array<uint8_t, 54> BmpHeaders24(int64_t width, int64_t height, int32_t pixelsPerMetre) {
    if (!BmpFits24(width, height)) {
        throw SizeError("A BMP file of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels would be larger than 4 GiB");
    }
    const int64_t imageSize = BmpRowBytes(width) * height;
    // Bytes not set below stay zero, which leaves the compression field at 0 (uncompressed) and
    // both palette colour counts at 0.
    std::array<uint8_t, 54> headers{'B', 'M'};
    PutLE32(headers.data() + 2, static_cast<uint32_t>(imageSize + kHeadersSize));
    PutLE32(headers.data() + 10, kHeadersSize);
    PutLE32(headers.data() + 14, 40);
    PutLE32(headers.data() + 18, static_cast<uint32_t>(width));
    PutLE32(headers.data() + 22, static_cast<uint32_t>(height));  // positive: rows bottom-up
    PutLE16(headers.data() + 26, 1);
    PutLE16(headers.data() + 28, 24);
    PutLE32(headers.data() + 34, static_cast<uint32_t>(imageSize));
    PutLE32(headers.data() + 38, static_cast<uint32_t>(pixelsPerMetre));
    PutLE32(headers.data() + 42, static_cast<uint32_t>(pixelsPerMetre));
    return headers;
}

void WriteBmp(const Bitmap& bitmap, ByteSink& sink) {
    if (bitmap.Empty()) throw SizeError("Cannot save an empty picture as BMP");
    const auto headers = BmpHeaders24(bitmap.Width(), bitmap.Height());
    sink.Write(headers.data(), headers.size());

    const auto stride = static_cast<std::size_t>(BmpRowBytes(bitmap.Width()));
    // When the bitmap's own rows already have the padded length, they are written straight from it
    // with no copy.
    if (stride == bitmap.Stride()) {
        for (int y = bitmap.Height() - 1; y >= 0; --y) sink.Write(bitmap.Row(y), bitmap.Stride());
        return;
    }
    std::vector<uint8_t> row(stride, 0);  // the padding stays 0
    for (int y = bitmap.Height() - 1; y >= 0; --y) {
        std::memcpy(row.data(), bitmap.Row(y), bitmap.Stride());
        sink.Write(row.data(), row.size());
    }
}

void SaveBitmapAsBmp(const Bitmap& bitmap, const std::string& path) {
    if (bitmap.Empty()) throw SizeError("Cannot save an empty picture as BMP: \"" + path + "\"");
    AtomicFileWriter writer(path);
    WriteBmp(bitmap, writer);
    writer.Commit();
}

}  // namespace pixadra
