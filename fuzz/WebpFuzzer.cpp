// libFuzzer target: the WebP reader over arbitrary bytes, and the finishing of what it reads (its
// colour profile and orientation). Refusals are exceptions derived from PixadraError; anything
// else (a crash, a leak, undefined behaviour, another exception, an allocation or a run past the
// limits) is a fault.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "imaging/PictureFinishing.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        pixadra::EmbeddedMetadata metadata;
        pixadra::Bitmap bitmap =
            pixadra::DecodeWebp(data, size, "fuzz", pixadra::fuzz::kPictureCeiling, metadata);
        pixadra::FinishPicture(bitmap, metadata);
        // Every pixel of a picture handed back must be readable.
        volatile uint8_t sink = 0;
        for (std::size_t i = 0; i < bitmap.ByteCount(); i += 4096) sink = sink + bitmap.Data()[i];
    } catch (const pixadra::PixadraError&) {
    }
    return 0;
}
