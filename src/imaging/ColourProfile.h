#pragma once
// Embedded ICC colour profiles: a picture whose profile is not sRGB is converted to sRGB (Little
// CMS, perceptual intent), so that every later step can take its values as sRGB.
#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra {

enum class ProfileOutcome {
    Converted,    // an RGB or grey profile other than sRGB: the pixels are sRGB now
    AlreadySrgb,  // sRGB or as good as: the pixels are left byte for byte
    Unusable,     // the profile does not parse, or is of a kind the pixels cannot be in (CMYK for RGB)
};

// An ICC profile of RGB primaries given as CIE x, y of red, green, blue and white, with sRGB's
// tone curve: what a HEIF nclx box (primaries without a profile) describes. Empty when Little
// CMS cannot make one of them.
std::vector<uint8_t> ProfileOfPrimaries(const double (&xy)[8]);

// Converts the 24-bit `bitmap` from `profile` to sRGB. Never throws for a bad profile (the answer
// Unusable, the pixels untouched); throws std::bad_alloc when memory runs out.
ProfileOutcome ConvertToSrgb(Bitmap& bitmap, const uint8_t* profile, std::size_t size);

}  // namespace pixadra
