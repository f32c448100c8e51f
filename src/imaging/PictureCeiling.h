#pragma once
// The most pixels a picture read from a file may have, and the one check of a header's claimed
// size that every reader (BMP, JPEG, PNG, GIF, WebP, TIFF, HEIF, and HPI through its parts) makes
// before it allocates anything.
//
// The ceiling is 200,000,000 pixels by default: the largest camera sensors on sale give 200
// megapixels (16320 x 12240), and such a picture takes 600 MB as 24-bit pixels, plus the
// decoder's own buffers. A header that claims more is refused, however small the file, so a
// few hundred bytes cannot make the program take gigabytes of memory and minutes of work.
// (Well-known image libraries refuse above about 179 megapixels unless told otherwise.)
// Users with real panoramas raise it (pixadra-cli --max-pixels) up to the largest Bitmap. The
// ceiling belongs to the caller's session and is handed to every reader with the file.
#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"
#include "support/Errors.h"

namespace pixadra {

constexpr int64_t kDefaultPictureCeiling = 200'000'000;
// A Bitmap holds at most this many 24-bit pixels, so no ceiling can go higher.
constexpr int64_t kLargestPictureCeiling = kMaxBitmapBytes / 3;

// A picture whose header claims more pixels than the ceiling. The message names the file, the
// claimed size and the ceiling.
class PictureTooLargeError : public SizeError {
  public:
    PictureTooLargeError(const std::string& what, int64_t width, int64_t height, int64_t ceiling);
    int64_t Width() const { return width_; }
    int64_t Height() const { return height_; }
    int64_t Ceiling() const { return ceiling_; }

  private:
    int64_t width_, height_, ceiling_;
};

// What a header says, and what the file can back.
struct PictureClaim {
    const char* format;       // "BMP", "JPEG", "PNG", "GIF"
    const std::string& what;  // the file, for messages
    int64_t width;
    int64_t height;
    int64_t dataBytes;  // bytes of the file (or of its picture data) that must hold the pixels
    // The most pixels `dataBytes` can describe in this coding; negative when it has no bound
    // (arithmetic-coded JPEG).
    int64_t mostPixels;
    int64_t ceiling;  // the most pixels the caller accepts, held to 1 .. kLargestPictureCeiling
};

// Throws DecodeError for a side that is not positive, PictureTooLargeError above the ceiling,
// and SizeError when the data cannot hold the claimed pixels.
void CheckPictureClaim(const PictureClaim& claim);

// "35656 x 18959 pixels (676 megapixels)", "160 x 120 pixels": a size as the messages give it.
std::string PixelSizeText(int64_t width, int64_t height);

}  // namespace pixadra
