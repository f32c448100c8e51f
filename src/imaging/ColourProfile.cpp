#include "imaging/ColourProfile.h"

#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace pixadra {

namespace {

struct ProfileCloser {
    void operator()(void* profile) const { cmsCloseProfile(profile); }
};
struct TransformDeleter {
    void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;
using Transform = std::unique_ptr<void, TransformDeleter>;

// Little CMS reports bad profiles through a handler that would otherwise print nothing useful;
// the outcome says all there is to say.
void Quietly() {
    static std::once_flag once;
    std::call_once(once, [] { cmsSetLogErrorHandler([](cmsContext, cmsUInt32Number, const char*) {}); });
}

// A profile whose conversion moves no colour of a coarse grid by more than one level is sRGB in
// all but name (the many copies of sRGB differ in their bytes, not in what they do).
bool ActsAsSrgb(cmsHTRANSFORM transform, bool grey) {
    if (grey) {
        uint8_t levels[256], out[256 * 3];
        for (int i = 0; i < 256; ++i) levels[i] = static_cast<uint8_t>(i);
        cmsDoTransform(transform, levels, out, 256);
        for (int i = 0; i < 256 * 3; ++i)
            if (std::abs(int{out[i]} - i / 3) > 1) return false;
        return true;
    }
    constexpr int kSteps = 9;
    uint8_t grid[kSteps * kSteps * kSteps * 3], out[sizeof grid];
    std::size_t n = 0;
    for (int r = 0; r < kSteps; ++r)
        for (int g = 0; g < kSteps; ++g)
            for (int b = 0; b < kSteps; ++b) {
                grid[n++] = static_cast<uint8_t>(std::min(255, b * 32));
                grid[n++] = static_cast<uint8_t>(std::min(255, g * 32));
                grid[n++] = static_cast<uint8_t>(std::min(255, r * 32));
            }
    cmsDoTransform(transform, grid, out, kSteps * kSteps * kSteps);
    for (std::size_t i = 0; i < n; ++i)
        if (std::abs(int{grid[i]} - int{out[i]}) > 1) return false;
    return true;
}

}  // namespace

std::vector<uint8_t> ProfileOfPrimaries(const double (&xy)[8]) {
    Quietly();
    const cmsCIExyY white{xy[6], xy[7], 1};
    const cmsCIExyYTRIPLE primaries{{xy[0], xy[1], 1}, {xy[2], xy[3], 1}, {xy[4], xy[5], 1}};
    // sRGB's curve: the IEC 61966-2.1 parametric form.
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, srgb);
    if (!curve) return {};
    cmsToneCurve* curves[3] = {curve, curve, curve};
    const Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
    cmsFreeToneCurve(curve);
    cmsUInt32Number size = 0;
    if (!profile || !cmsSaveProfileToMem(profile.get(), nullptr, &size) || size == 0) return {};
    std::vector<uint8_t> bytes(size);
    if (!cmsSaveProfileToMem(profile.get(), bytes.data(), &size)) return {};
    return bytes;
}

ProfileOutcome ConvertToSrgb(Bitmap& bitmap, const uint8_t* data, std::size_t size) {
    Quietly();
    if (!data || size < 132 || size > UINT32_MAX) return ProfileOutcome::Unusable;
    const Profile profile(cmsOpenProfileFromMem(data, static_cast<cmsUInt32Number>(size)));
    if (!profile) return ProfileOutcome::Unusable;
    // As a number: a profile may name any four bytes, which the library's enum does not list.
    const auto space = static_cast<cmsUInt32Number>(cmsGetColorSpace(profile.get()));
    if (space != cmsSigRgbData && space != cmsSigGrayData) return ProfileOutcome::Unusable;
    const bool grey = space == cmsSigGrayData;
    const Profile srgb(cmsCreate_sRGBProfile());
    if (!srgb) throw std::bad_alloc();
    const Transform transform(cmsCreateTransform(profile.get(), grey ? TYPE_GRAY_8 : TYPE_BGR_8, srgb.get(),
                                                 TYPE_BGR_8, INTENT_PERCEPTUAL, 0));
    if (!transform) return ProfileOutcome::Unusable;
    if (ActsAsSrgb(transform.get(), grey)) return ProfileOutcome::AlreadySrgb;

    // Row by row through a spare row: grey pictures hold their value in each of the three bytes.
    const int width = bitmap.Width();
    std::vector<uint8_t> spare(grey ? static_cast<std::size_t>(width) : bitmap.Stride());
    for (int y = 0; y < bitmap.Height(); ++y) {
        uint8_t* row = bitmap.Row(y);
        if (grey) {
            for (int x = 0; x < width; ++x) spare[static_cast<std::size_t>(x)] = row[3 * x + 1];
        } else {
            std::copy_n(row, bitmap.Stride(), spare.data());
        }
        cmsDoTransform(transform.get(), spare.data(), row, static_cast<cmsUInt32Number>(width));
    }
    return ProfileOutcome::Converted;
}

}  // namespace pixadra
