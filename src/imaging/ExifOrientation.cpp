/*
 * Reads the orientation tag from the first directory of a TIFF-structured EXIF block, taking 16-
 * and 32-bit values in the byte order that the block's first two bytes name. Offsets read from the
 * block are checked with TiffBytes::Has before use, and any failure yields the upright value.
 */
#include "imaging/ExifOrientation.h"

namespace pixadra {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;
constexpr std::size_t kHeaderBytes = 8;
constexpr std::size_t kEntryBytes = 12;

class TiffBytes {
  public:
    TiffBytes(const uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), bigEndian_(bigEndian) {}

    bool Has(std::size_t offset, std::size_t count) const {
        // Written this way so that a huge offset taken from the block cannot overflow a sum.
        return offset <= size_ && count <= size_ - offset;
    }

    uint16_t Get16(std::size_t offset) const {
        const uint8_t* p = data_ + offset;
        return static_cast<uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : p[0] | (p[1] << 8));
    }

    uint32_t Get32(std::size_t offset) const {
        // Get16 already orders the bytes within each half, so only the order of the halves depends
        // on the byte order. Neither getter checks bounds.
        const uint32_t high = Get16(offset), low = Get16(offset + 2);
        return bigEndian_ ? (high << 16) | low : (low << 16) | high;
    }

  private:
    const uint8_t* data_;
    std::size_t size_;
    bool bigEndian_;
};

}  // namespace

int ExifOrientation(const uint8_t* block, std::size_t size) {
    if (!block || size < kHeaderBytes) return kUprightOrientation;
    bool bigEndian = false;
    if (block[0] == 'M' && block[1] == 'M') {
        bigEndian = true;
    } else if (block[0] != 'I' || block[1] != 'I') {
        return kUprightOrientation;
    }
    const TiffBytes tiff(block, size, bigEndian);
    // Offsets 2 to 7 lie within the eight bytes checked above.
    if (tiff.Get16(2) != 42) return kUprightOrientation;
    const std::size_t directory = tiff.Get32(4);
    if (!tiff.Has(directory, 2)) return kUprightOrientation;
    const std::size_t entries = tiff.Get16(directory);
    for (std::size_t i = 0; i < entries; ++i) {
        const std::size_t entry = directory + 2 + i * kEntryBytes;
        if (!tiff.Has(entry, kEntryBytes)) break;
        if (tiff.Get16(entry) != kOrientationTag) continue;
        // The value must be of type SHORT with a count of at least one; it then sits in the first
        // two bytes of the value field at entry + 8.
        if (tiff.Get16(entry + 2) != kShortType || tiff.Get32(entry + 4) < 1) return kUprightOrientation;
        const int value = tiff.Get16(entry + 8);
        return value >= 1 && value <= 8 ? value : kUprightOrientation;
    }
    return kUprightOrientation;
}

}  // namespace pixadra
