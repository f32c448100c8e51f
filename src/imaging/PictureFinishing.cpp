/*
 * Applies a decoded picture's embedded colour profile and orientation to its pixels, and reports
 * what was done: the profile conversion comes first, then turning upright.
 */
#include "imaging/PictureFinishing.h"

#include "imaging/ColourProfile.h"
#include "imaging/ExifOrientation.h"
#include "imaging/Orientation.h"

namespace pixadra {

FinishingReport FinishPicture(Bitmap& bitmap, const EmbeddedMetadata& metadata) {
    FinishingReport report;
    if (!metadata.iccProfile.empty()) {
        const ProfileOutcome outcome =
            ConvertToSrgb(bitmap, metadata.iccProfile.data(), metadata.iccProfile.size());
        report.profileConverted = outcome == ProfileOutcome::Converted;
        report.profileIgnored = outcome == ProfileOutcome::Unusable;
    } else if (metadata.iccDamaged) {
        report.profileIgnored = true;
    }
    // An explicit orientation wins; otherwise the EXIF bytes are read, and with neither the
    // picture stays upright.
    report.orientation = metadata.orientation.value_or(
        metadata.exif.empty() ? kUprightOrientation
                              : ExifOrientation(metadata.exif.data(), metadata.exif.size()));
    TurnUpright(bitmap, report.orientation);
    return report;
}

}  // namespace pixadra
