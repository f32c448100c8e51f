// libFuzzer target: the description of a zoomable mosaic (NAME.dzi), as the cross-fade reads it,
// and the pyramid arithmetic over what it claims. A DecodeError is the one allowed refusal;
// anything else that throws or crashes is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "imaging/deepzoom/DeepZoomDescription.h"
#include "support/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    try {
        const pixadra::DeepZoomLayout layout = pixadra::ParseDeepZoomDescription(
            std::string(reinterpret_cast<const char*>(data), size), "fuzz.dzi");
        const int top = layout.TopLevel();
        layout.TileCount();
        layout.TileRect(top, layout.Columns(top) - 1, layout.Rows(top) - 1);
        layout.TileRect(0, 0, 0);
    } catch (const pixadra::DecodeError&) {
    }
    return 0;
}
