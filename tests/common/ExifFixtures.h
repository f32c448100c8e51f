#pragma once
// Pictures as cameras store them: a JPEG or PNG with an EXIF block (for its orientation) or an
// ICC profile inserted, and a picture of four coloured quarters whose turn is easy to see.
#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra::testing {

struct QuarterColour {
    uint8_t red, green, blue;
};

// A picture whose quarters are top left, top right, bottom left, bottom right.
Bitmap Quarters(int width, int height, const QuarterColour (&quarters)[4]);
// The colour at the middle of each quarter, in the same order.
void QuarterColours(const Bitmap& bitmap, QuarterColour (&quarters)[4]);

// A TIFF structure with one directory holding the orientation tag (of SHORT type) and
// `otherTags` entries before it.
std::vector<uint8_t> ExifWithOrientation(int orientation, bool bigEndian = false, int otherTags = 1);

// `jpeg` with a marker segment put right after its start-of-image marker.
std::vector<uint8_t> WithJpegSegment(const std::vector<uint8_t>& jpeg, uint8_t marker,
                                     const std::vector<uint8_t>& payload);
// `jpeg` with an APP1 "Exif" segment of `exif`.
std::vector<uint8_t> WithJpegExif(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& exif);
// `jpeg` with the profile in APP2 "ICC_PROFILE" segments of at most `partBytes` each.
std::vector<uint8_t> WithJpegIccProfile(const std::vector<uint8_t>& jpeg, const std::vector<uint8_t>& profile,
                                        std::size_t partBytes = 60000);
// `png` with a chunk put right after its IHDR chunk.
std::vector<uint8_t> WithPngChunk(const std::vector<uint8_t>& png, const char* type,
                                  const std::vector<uint8_t>& payload);

}  // namespace pixadra::testing
