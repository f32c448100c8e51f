/*
 * Walks the segments of a JPEG, the chunks of a PNG and the chunks of a RIFF WebP file, and copies
 * out the EXIF block and the ICC profile. Each walker checks every declared length against the
 * given size and stops at the first segment or chunk that runs past it, keeping what it found so
 * far. A JPEG profile may be split across APP2 segments, so IccParts collects the parts during the
 * walk and Finish joins them afterwards. A PNG profile is zlib-compressed, and InflateProfile
 * expands it into the metadata's profile buffer.
 */
#include "imaging/EmbeddedMetadata.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "support/ByteOrder.h"

namespace pixadra {

namespace {

constexpr uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr uint8_t kIccPrefix[] = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
constexpr uint8_t kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// False when the data is shorter than the prefix, so memcmp never reads past size.
bool StartsWith(const uint8_t* data, std::size_t size, const uint8_t* prefix, std::size_t length) {
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

// An EXIF block as stored, with or without the "Exif\0\0" that JPEG puts before it.
std::vector<uint8_t> ExifBlock(const uint8_t* data, std::size_t size) {
    if (StartsWith(data, size, kExifPrefix, sizeof kExifPrefix)) {
        data += sizeof kExifPrefix;
        size -= sizeof kExifPrefix;
    }
    return {data, data + size};
}

// The APP2 parts of a profile: numbered 1 .. count, in any order of markers.
class IccParts {
  public:
    // Each part begins with a one-byte sequence number and a one-byte total count. A part with a
    // zero, a number above the count, or a count that differs from an earlier part's is dropped
    // and marks the profile damaged. Example: parts (2,3) then (1,3) fill slots 1 and 0 of three,
    // and slot 2 stays empty until (3,3) arrives.
    void Add(const uint8_t* data, std::size_t size) {
        if (size < 2) {
            damaged_ = true;
            return;
        }
        const int number = data[0], count = data[1];
        if (count == 0 || number == 0 || number > count || (count_ && count != count_)) {
            damaged_ = true;
            return;
        }
        count_ = count;
        // count_ is fixed by the first valid part, so this resize keeps the parts already stored.
        parts_.resize(static_cast<std::size_t>(count));
        std::vector<uint8_t>& part = parts_[static_cast<std::size_t>(number - 1)];
        // A repeated part number marks the profile damaged; the later bytes replace the earlier
        // ones.
        if (!part.empty()) damaged_ = true;
        part.assign(data + 2, data + size);
    }

    // Leaves the metadata untouched when no profile segment was seen. Any empty slot, or damage
    // noted by Add, leaves iccProfile empty and sets iccDamaged, even when every slot is filled.
    void Finish(EmbeddedMetadata& metadata) const {
        if (!count_ && !damaged_) return;
        std::vector<uint8_t> profile;
        for (const std::vector<uint8_t>& part : parts_) {
            if (part.empty()) {
                metadata.iccDamaged = true;
                return;
            }
            profile.insert(profile.end(), part.begin(), part.end());
        }
        metadata.iccDamaged = damaged_ || profile.empty();
        if (!metadata.iccDamaged) metadata.iccProfile = std::move(profile);
    }

  private:
    int count_ = 0;
    bool damaged_ = false;
    std::vector<std::vector<uint8_t>> parts_;
};

// Inflates a zlib stream of at most kMaxIccProfileBytes; false when it does not inflate whole.
bool InflateProfile(const uint8_t* data, std::size_t size, std::vector<uint8_t>& profile) {
    // The output grows in 64 KiB steps up to kMaxIccProfileBytes and is trimmed after each inflate
    // call to what zlib actually wrote.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(data);
    stream.avail_in = static_cast<uInt>(std::min<std::size_t>(size, UINT32_MAX));
    profile.clear();
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t have = profile.size();
        // A profile that reaches the limit leaves the loop with status still Z_OK, so the function
        // returns false.
        if (have >= kMaxIccProfileBytes) break;
        const std::size_t more = std::min<std::size_t>(64 * 1024, kMaxIccProfileBytes - have);
        profile.resize(have + more);
        stream.next_out = profile.data() + have;
        stream.avail_out = static_cast<uInt>(more);
        status = inflate(&stream, Z_NO_FLUSH);
        profile.resize(have + more - stream.avail_out);
        // With output room left, Z_BUF_ERROR means zlib had no more input to make progress with.
        if (status == Z_BUF_ERROR && stream.avail_out != 0) break;  // the input ended early
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END && !profile.empty();
}

}  // namespace

EmbeddedMetadata JpegMetadata(const uint8_t* data, std::size_t size) {
    EmbeddedMetadata metadata;
    // Without the FF D8 start-of-image marker the result stays empty.
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8) return metadata;
    IccParts icc;
    bool exifSeen = false;
    std::size_t at = 2;
    // Guarantees that the marker and both length bytes can be read.
    while (at + 4 <= size) {
        if (data[at] != 0xFF) break;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) break;  // the first scan, or the end
        // TEM and RST0 to RST7 have no length field, so only their two marker bytes are skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        const std::size_t length = GetBE16(data + at + 2);
        // The length counts its own two bytes. Since at + 4 <= size, the right-hand side cannot
        // underflow. Example: at 2 with length 16 gives a 14-byte payload at 6, and the next
        // marker is at 20.
        if (length < 2 || length > size - at - 2) break;
        const uint8_t* payload = data + at + 4;
        const std::size_t payloadSize = length - 2;
        // Only the first APP1 segment that starts with the Exif prefix is kept.
        if (marker == 0xE1 && !exifSeen &&
            StartsWith(payload, payloadSize, kExifPrefix, sizeof kExifPrefix)) {
            metadata.exif = ExifBlock(payload, payloadSize);
            exifSeen = true;
        } else if (marker == 0xE2 && StartsWith(payload, payloadSize, kIccPrefix, sizeof kIccPrefix)) {
            // After the prefix come the part number and count that Add reads.
            icc.Add(payload + sizeof kIccPrefix, payloadSize - sizeof kIccPrefix);
        }
        at += 2 + length;
    }
    // Runs only after the walk, because the parts may arrive in any order.
    icc.Finish(metadata);
    return metadata;
}

EmbeddedMetadata PngMetadata(const uint8_t* data, std::size_t size) {
    EmbeddedMetadata metadata;
    if (!data || !StartsWith(data, size, kPngSignature, sizeof kPngSignature)) return metadata;
    std::size_t at = sizeof kPngSignature;
    // A chunk is a 4-byte length, a 4-byte type, the payload and a 4-byte CRC; the CRC is not
    // checked.
    while (at + 12 <= size) {
        const std::size_t length = GetBE32(data + at);
        if (length > size - at - 12) break;
        const uint8_t* type = data + at + 4;
        const uint8_t* payload = data + at + 8;
        if (std::memcmp(type, "IEND", 4) == 0) break;
        // Only the first eXIf chunk is used.
        if (std::memcmp(type, "eXIf", 4) == 0 && metadata.exif.empty()) {
            metadata.exif = ExifBlock(payload, length);
        } else if (std::memcmp(type, "iCCP", 4) == 0 && metadata.iccProfile.empty() && !metadata.iccDamaged) {
            // A name of 1 to 79 bytes, its terminating zero, the compression method (0), the stream.
            const uint8_t* end =
                static_cast<const uint8_t*>(std::memchr(payload, 0, std::min<std::size_t>(length, 80)));
            // Adding 2 skips the name's zero and the compression byte, which payload[streamAt - 1]
            // then names. Example: the name "ICC" puts the zero at 3 and the stream at 5. With no
            // zero in the first 80 bytes, streamAt is length + 1, which marks the chunk damaged.
            // The short-circuit keeps payload[streamAt - 1] within the chunk.
            const std::size_t streamAt = end ? static_cast<std::size_t>(end - payload) + 2 : length + 1;
            if (streamAt > length || payload[streamAt - 1] != 0 ||
                !InflateProfile(payload + streamAt, length - streamAt, metadata.iccProfile)) {
                metadata.iccProfile.clear();
                metadata.iccDamaged = true;
            }
        }
        at += 12 + length;
    }
    return metadata;
}

EmbeddedMetadata WebpMetadata(const uint8_t* data, std::size_t size) {
    EmbeddedMetadata metadata;
    // The RIFF size field is not used; the walk is bounded by size alone.
    if (!data || size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
        return metadata;
    std::size_t at = 12;
    // Each chunk is a 4-byte type and a little-endian 4-byte length, followed by the payload.
    while (at + 8 <= size) {
        const std::size_t length = GetLE32(data + at + 4);
        if (length > size - at - 8) break;
        const uint8_t* type = data + at;
        const uint8_t* payload = data + at + 8;
        if (std::memcmp(type, "EXIF", 4) == 0 && metadata.exif.empty()) {
            metadata.exif = ExifBlock(payload, length);
        } else if (std::memcmp(type, "ICCP", 4) == 0 && metadata.iccProfile.empty()) {
            // A WebP profile is stored uncompressed, so only its length needs bounding.
            if (length > kMaxIccProfileBytes) {
                metadata.iccDamaged = true;
            } else {
                metadata.iccProfile.assign(payload, payload + length);
            }
        }
        // An odd-length chunk is followed by a pad byte. Example: length 7 advances at by 16.
        at += 8 + length + (length & 1);
    }
    return metadata;
}

}  // namespace pixadra
