/*
 * Formats pixel sizes for messages and checks a header's claimed size before a reader allocates
 * anything. CheckPictureClaim refuses in order: sides that are not positive, more pixels than the
 * ceiling (held to 1 .. kLargestPictureCeiling), then more pixels than the data can describe. Each
 * refusal has its own error type.
 */
#include "imaging/PictureCeiling.h"

#include <algorithm>
#include <cmath>

#include "support/Text.h"
namespace pixadra {

namespace {

int64_t Held(int64_t pixels) {
    // A ceiling of 0 or below becomes 1, and one above the largest Bitmap becomes that limit.
    return std::clamp<int64_t>(pixels, 1, kLargestPictureCeiling);
}

// " (200 megapixels)", " (2.5 megapixels)", or nothing below a megapixel. Takes the count as a
// long double: a claimed size's two 32-bit sides can multiply past 64 bits.
std::string Megapixels(long double pixels) {
    const long double megapixels = pixels / 1e6L;
    // Below 10 megapixels the count keeps one decimal (2.5); from 10 on it is rounded to a whole
    // number (676).
    if (megapixels < 1) return "";
    return " (" +
           (megapixels < 10 ? FormatDecimal(megapixels, 1, ".")
                            : std::to_string(static_cast<uint64_t>(std::nearbyintl(megapixels)))) +
           " megapixels)";
}

// "19200 pixels", "200000000 pixels (200 megapixels)", "2500000 pixels (2.5 megapixels)".
std::string Count(int64_t pixels) {
    return std::to_string(pixels) + " pixels" + Megapixels(static_cast<long double>(pixels));
}

}  // namespace

std::string PixelSizeText(int64_t width, int64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels" +
           Megapixels(static_cast<long double>(width) * static_cast<long double>(height));
}

PictureTooLargeError::PictureTooLargeError(const std::string& what, int64_t width, int64_t height,
                                           int64_t ceiling)
    : SizeError("The picture \"" + what + "\" is too large: it claims " + PixelSizeText(width, height) +
                ", more than the limit of " + Count(ceiling)),
      width_(width),
      height_(height),
      ceiling_(ceiling) {}

void CheckPictureClaim(const PictureClaim& claim) {
    const int64_t width = claim.width;
    const int64_t height = claim.height;
    if (width <= 0 || height <= 0) {
        throw DecodeError("Cannot read the " + std::string(claim.format) + " picture \"" + claim.what +
                          "\": invalid size " + std::to_string(width) + " x " + std::to_string(height));
    }
    // Sides of up to 2^31 each: the product fits in 64 bits.
    const int64_t ceiling = Held(claim.ceiling);
    // Division instead of multiplication avoids overflow. With the ceiling at 200000000 and height
    // 12240, a width above 16339 is refused, so 16320 passes.
    if (width > ceiling / height) throw PictureTooLargeError(claim.what, width, height, ceiling);
    // Reached only when width * height is within the ceiling, so this product cannot overflow.
    if (claim.mostPixels >= 0 && width * height > claim.mostPixels) {
        throw SizeError("\"" + claim.what + "\": " + std::to_string(claim.dataBytes) + " bytes of " +
                        claim.format + " data cannot hold " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    }
}

}  // namespace pixadra
