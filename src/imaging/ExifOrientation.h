#pragma once
// The orientation tag of an EXIF block: how the stored rows are to be turned to show the picture
// upright. The block is a TIFF structure (byte-order mark, first directory, entries), as JPEG's
// APP1 segment holds it after "Exif\0\0" and PNG's eXIf and WebP's EXIF chunks hold it bare.
#include <cstddef>
#include <cstdint>

namespace pixadra {

// The values 1 to 8 of the tag; 1 is "as stored".
constexpr int kUprightOrientation = 1;

// The orientation of the first directory; 1 when the block is cut short, malformed, has no tag,
// or the tag lies outside 1 .. 8. Reads nothing outside `size` bytes and at most one directory.
int ExifOrientation(const uint8_t* block, std::size_t size);

}  // namespace pixadra
