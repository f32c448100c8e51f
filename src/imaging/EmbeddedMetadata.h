#pragma once
// What a picture file carries beside its pixels and the program uses: the EXIF block (for the
// orientation) and the ICC colour profile. Each container is walked by its own small parser that
// reads nothing outside the bytes it is given and never fails: what cannot be found is empty.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace pixadra {

struct EmbeddedMetadata {
    std::vector<uint8_t> exif;        // the TIFF structure of the EXIF block, without "Exif\0\0"
    std::vector<uint8_t> iccProfile;  // the whole profile, its parts joined
    bool iccDamaged = false;          // a profile is there but its parts do not make one
    // Set by readers whose format has its own orientation (TIFF's tag; HEIF, already applied:
    // 1); otherwise the EXIF block's counts.
    std::optional<int> orientation;
};

// The most bytes a profile is taken with (a real one is a few kilobytes, a large LUT profile a
// megabyte or two); a longer one counts as damaged.
constexpr std::size_t kMaxIccProfileBytes = std::size_t{16} << 20;

// APP1 "Exif" and the APP2 "ICC_PROFILE" parts before the first scan.
EmbeddedMetadata JpegMetadata(const uint8_t* data, std::size_t size);
// The eXIf and iCCP chunks (the latter inflated).
EmbeddedMetadata PngMetadata(const uint8_t* data, std::size_t size);
// The EXIF and ICCP chunks of a RIFF WebP file.
EmbeddedMetadata WebpMetadata(const uint8_t* data, std::size_t size);

}  // namespace pixadra
