// HPI files: a JPEG picture and a PNG mask of the same size, found through a 28-byte header
// (little-endian int32 at 12: JPEG offset, JPEG length, PNG offset, PNG length).
#include <algorithm>

#include "imaging/PictureLoader.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
namespace pixadra {

namespace {

constexpr int64_t kHeaderSize = 28;

// Black mask pixels mark background, which turns white. A mask of another size counts only
// where it overlaps the picture.
void ApplyMask(Bitmap& picture, const Bitmap& mask) {
    const int width = std::min(picture.Width(), mask.Width());
    const int height = std::min(picture.Height(), mask.Height());
    for (int y = 0; y < height; ++y) {
        const uint8_t* m = mask.Row(y);
        uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, m += 3, p += 3) {
            if ((m[0] | m[1] | m[2]) == 0) p[0] = p[1] = p[2] = 255;
        }
    }
}

// `read` (offset, length) gives the bytes of a range of the file and throws when the range is
// negative or runs past the end, before allocating.
template <class ReadRange>
Bitmap DecodeHpiParts(ReadRange&& read, const std::string& what, int64_t ceiling) {
    const std::vector<uint8_t> header = read(0, kHeaderSize);
    const int32_t jpegOffset = GetLEInt32(&header[12]);
    const int32_t jpegLength = GetLEInt32(&header[16]);
    const int32_t pngOffset = GetLEInt32(&header[20]);
    const int32_t pngLength = GetLEInt32(&header[24]);
    const std::vector<uint8_t> jpeg = read(jpegOffset, jpegLength);
    Bitmap picture = DecodeJpeg(jpeg.data(), jpeg.size(), what, ceiling);
    const std::vector<uint8_t> png = read(pngOffset, pngLength);
    const Bitmap mask = DecodePng(png.data(), png.size(), what, ceiling);
    ApplyMask(picture, mask);
    return picture;
}

}  // namespace

Bitmap ReadHpiFile(const std::string& path, int64_t ceiling) {
    return DecodeHpiParts([&](int64_t offset, int64_t length) { return ReadFileRange(path, offset, length); },
                          path, ceiling);
}

Bitmap DecodeHpi(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling) {
    const auto read = [&](int64_t offset, int64_t length) {
        if (offset < 0 || length < 0 || offset > static_cast<int64_t>(size) ||
            length > static_cast<int64_t>(size) - offset) {
            throw DecodeError("Cannot read the HPI picture \"" + what + "\": " + std::to_string(length) +
                              " bytes wanted at offset " + std::to_string(offset) + " of " +
                              std::to_string(size));
        }
        return std::vector<uint8_t>(data + offset, data + offset + length);
    };
    return DecodeHpiParts(read, what, ceiling);
}

bool LoadHpiPicture(const std::string& fileName, Bitmap& bitmap, int64_t ceiling) {
    try {
        if (!FileExists(fileName)) return false;
        bitmap = ReadHpiFile(fileName, ceiling);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace pixadra
