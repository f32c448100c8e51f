/*
 * Builds test inputs: a BGR bitmap painted in four coloured quarters, and a reader that samples
 * the middle of each quarter; a small TIFF/EXIF block carrying an orientation tag; and helpers
 * that splice a segment into a JPEG after its start marker or a chunk into a PNG after its IHDR
 * chunk. Put16 and Put32 write values in the chosen byte order for the EXIF block. The EXIF and
 * ICC helpers wrap their payloads with the format's identifier and pass them through
 * WithJpegSegment. The PNG chunk gets its length, type and a zlib CRC.
 */
#include "common/ExifFixtures.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace pixadra::testing {

namespace {

// Writes only the low 16 bits, high byte first when big-endian; higher bits are dropped.
void Put16(std::vector<uint8_t>& out, uint32_t value, bool bigEndian) {
    const uint8_t high = static_cast<uint8_t>(value >> 8), low = static_cast<uint8_t>(value);
    out.push_back(bigEndian ? high : low);
    out.push_back(bigEndian ? low : high);
}

// Splits the value into two halves, with the high half first when big-endian: 8 in little-endian
// order becomes 08 00 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t value, bool bigEndian) {
    Put16(out, bigEndian ? value >> 16 : value & 0xFFFF, bigEndian);
    Put16(out, bigEndian ? value & 0xFFFF : value >> 16, bigEndian);
}

void PutBE32(uint8_t* p, uint32_t value) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

}  // namespace

Bitmap Quarters(int width, int height, const QuarterColour (&quarters)[4]) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            // Index 0 is top, 2 is bottom, plus 1 for the right half; for width 5, width / 2 is 2,
            // so columns 0–1 are left and 2–4 are right.
            const QuarterColour& c = quarters[(y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1)];
            // Rows hold three bytes per pixel in blue, green, red order.
            row[3 * x] = c.blue;
            row[3 * x + 1] = c.green;
            row[3 * x + 2] = c.red;
        }
    }
    return bitmap;
}

void QuarterColours(const Bitmap& bitmap, QuarterColour (&quarters)[4]) {
    // Samples at a quarter and three quarters of each side: for width 8 these are x = 2 and x = 6.
    const int xs[2] = {bitmap.Width() / 4, bitmap.Width() * 3 / 4};
    const int ys[2] = {bitmap.Height() / 4, bitmap.Height() * 3 / 4};
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = bitmap.Row(ys[i / 2]) + 3 * xs[i % 2];
        // Turns the bitmap's BGR bytes back into the struct's red, green, blue order.
        quarters[i] = {p[2], p[1], p[0]};
    }
}

std::vector<uint8_t> ExifWithOrientation(int orientation, bool bigEndian, int otherTags) {
    std::vector<uint8_t> out;
    // "II" marks little-endian and "MM" big-endian; then comes 42 and offset 8 of the first
    // directory, which starts right after this 8-byte header.
    out.push_back(bigEndian ? 'M' : 'I');
    out.push_back(bigEndian ? 'M' : 'I');
    Put16(out, 42, bigEndian);
    Put32(out, 8, bigEndian);
    // The entry count includes the orientation entry that follows the others.
    Put16(out, static_cast<uint32_t>(otherTags + 1), bigEndian);
    for (int i = 0; i < otherTags; ++i) {
        Put16(out, 0x010F, bigEndian);  // Make, ASCII, four bytes in place
        // Type 2 is ASCII with a count of 4, so the four bytes fit in the value field and need no
        // offset.
        Put16(out, 2, bigEndian);
        Put32(out, 4, bigEndian);
        out.insert(out.end(), {'c', 'a', 'm', 0});
    }
    // Orientation tag, SHORT type, count 1; the short value fills the first half of the four-byte
    // field and a zero short pads the rest.
    Put16(out, 0x0112, bigEndian);
    Put16(out, 3, bigEndian);
    Put32(out, 1, bigEndian);
    Put16(out, static_cast<uint32_t>(orientation), bigEndian);
    Put16(out, 0, bigEndian);
    // A next-directory offset of 0 ends the chain.
    Put32(out, 0, bigEndian);
    return out;
}

std::vector<uint8_t> WithJpegSegment(const std::vector<uint8_t>& jpeg, uint8_t marker,
                                     const std::vector<uint8_t>& payload) {
    // Keeps the first two bytes (the start-of-image marker), so `jpeg` must hold at least two
    // bytes.
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    // The segment length counts its own two bytes but not the marker: a 100-byte payload gives
    // 102, written 0x00 0x66; the 16-bit field holds payloads of up to 65533 bytes.
    const std::size_t length = payload.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
    out.insert(out.end(), payload.begin(), payload.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<uint8_t> WithJpegExif(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& exif) {
    // APP1 EXIF data is prefixed by "Exif" and two zero bytes.
    std::vector<uint8_t> payload = {'E', 'x', 'i', 'f', 0, 0};
    payload.insert(payload.end(), exif.begin(), exif.end());
    return WithJpegSegment(jpeg, 0xE1, payload);
}

std::vector<uint8_t> WithJpegIccProfile(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& profile,
                                        std::size_t partBytes) {
    // Ceiling division: a 130000-byte profile in 60000-byte parts gives 3 parts of 60000, 60000
    // and 10000; an empty profile gives 0 parts and leaves the JPEG as it was.
    const std::size_t count = (profile.size() + partBytes - 1) / partBytes;
    std::vector<uint8_t> out = jpeg;
    // Inserted last part first, so that they end up in order after the start marker.
    for (std::size_t i = count; i-- > 0;) {
        std::vector<uint8_t> payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
        // One byte each for the 1-based part number and the part count.
        payload.push_back(static_cast<uint8_t>(i + 1));
        payload.push_back(static_cast<uint8_t>(count));
        // Part i starts at i * partBytes; the min gives the last part only the remainder.
        const auto begin = profile.begin() + static_cast<std::ptrdiff_t>(i * partBytes);
        payload.insert(
            payload.end(), begin,
            begin + static_cast<std::ptrdiff_t>(std::min(partBytes, profile.size() - i * partBytes)));
        out = WithJpegSegment(out, 0xE2, payload);
    }
    return out;
}

std::vector<uint8_t> WithPngChunk(const std::vector<uint8_t>& png, const char* type,
                                  const std::vector<uint8_t>& payload) {
    // The 8-byte PNG signature plus an IHDR chunk of 13 data bytes framed by 12 bytes of length,
    // type and CRC: 33 bytes.
    constexpr std::size_t kAfterHeader = 8 + 12 + 13;
    // Chunk layout: 4-byte big-endian length, 4-byte type, data, 4-byte CRC.
    std::vector<uint8_t> chunk(8 + payload.size() + 4);
    PutBE32(chunk.data(), static_cast<uint32_t>(payload.size()));
    std::memcpy(chunk.data() + 4, type, 4);
    std::copy(payload.begin(), payload.end(), chunk.begin() + 8);
    // The CRC covers type and data but not the length; crc32(0, nullptr, 0) gives zlib's starting
    // value.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(4 + payload.size()));
    PutBE32(chunk.data() + 8 + payload.size(), static_cast<uint32_t>(crc));
    std::vector<uint8_t> out = png;
    out.insert(out.begin() + kAfterHeader, chunk.begin(), chunk.end());
    return out;
}

}  // namespace pixadra::testing
