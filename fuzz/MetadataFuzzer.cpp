// libFuzzer target: the parsers of what picture files carry beside their pixels, over arbitrary
// bytes: the EXIF orientation, and the walks through JPEG markers, PNG chunks and WebP chunks
// that find the EXIF block and the colour profile. None may fail, read outside the bytes or
// allocate past the profile's limit.
#include <cstddef>
#include <cstdint>

#include "imaging/EmbeddedMetadata.h"
#include "imaging/ExifOrientation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const int orientation = pixadra::ExifOrientation(data, size);
    if (orientation < 1 || orientation > 8) __builtin_trap();
    for (auto read : {pixadra::JpegMetadata, pixadra::PngMetadata, pixadra::WebpMetadata}) {
        const pixadra::EmbeddedMetadata metadata = read(data, size);
        if (metadata.iccProfile.size() > pixadra::kMaxIccProfileBytes) __builtin_trap();
        pixadra::ExifOrientation(metadata.exif.data(), metadata.exif.size());
    }
    return 0;
}
