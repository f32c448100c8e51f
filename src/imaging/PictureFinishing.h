#pragma once
// The steps every decoded picture goes through before anything else sees its pixels: converted
// to sRGB by its embedded colour profile, then turned upright by its orientation.
#include "imaging/Bitmap.h"
#include "imaging/EmbeddedMetadata.h"

namespace pixadra {

// What finishing did, for the summaries.
struct FinishingReport {
    bool profileConverted = false;
    bool profileIgnored = false;  // a profile was there but could not be used
    int orientation = 1;
};

// Converts and turns `bitmap` as `metadata` says. A picture without metadata is left byte for
// byte as it is, and so is one with an sRGB profile and orientation 1.
FinishingReport FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata);

}  // namespace pixadra
