/*
 * Creates libpng read and write structures whose errors are routed to a PngErrorHook.
 */
#include "imaging/PngErrors.h"

namespace pixadra {

namespace {

[[noreturn]] void OnError(png_structp png, png_const_charp message) {
    auto* hook = static_cast<PngErrorHook*>(png_get_error_ptr(png));
    // Only the first message is kept, so a reason a callback stored before png_error survives.
    if (hook->message.empty()) hook->message = message ? message : "unknown error";
    std::longjmp(hook->jump, 1);
}

void OnWarning(png_structp, png_const_charp) {}

}  // namespace

png_structp CreatePngReadStruct(PngErrorHook& hook) {
    return png_create_read_struct(PNG_LIBPNG_VER_STRING, &hook, OnError, OnWarning);
}

png_structp CreatePngWriteStruct(PngErrorHook& hook) {
    return png_create_write_struct(PNG_LIBPNG_VER_STRING, &hook, OnError, OnWarning);
}

}  // namespace pixadra
