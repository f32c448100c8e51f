// libFuzzer target: a colour profile of arbitrary bytes applied to a small picture of every
// kind of colour. A profile that does not parse is ignored; nothing may crash, leak or hang.
#include <cstddef>
#include <cstdint>
#include <new>

#include "imaging/ColourProfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    pixadra::Bitmap bitmap(16, 16);
    for (std::size_t i = 0; i < bitmap.ByteCount(); ++i) bitmap.Data()[i] = static_cast<uint8_t>(i * 37);
    try {
        pixadra::ConvertToSrgb(bitmap, data, size);
    } catch (const std::bad_alloc&) {
    }
    return 0;
}
