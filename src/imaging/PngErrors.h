#pragma once
// libpng reports a fatal error by calling our handler, which must not return to the library. Ours
// records the first message and jumps back to the guard around the libpng call in progress; the
// guard's frame and the libpng frames below it hold nothing that needs destroying, so the jump
// skips no C++ destructor. Warnings are dropped.
#include <png.h>

#include <csetjmp>
#include <string>

namespace pixadra {

// A reader's or writer's state derives from this; libpng's error pointer points at this part.
struct PngErrorHook {
    std::jmp_buf jump;
    // The first error reported; a callback may put its own reason here before calling png_error.
    std::string message;
};

// libpng structures whose errors go to `hook`; nullptr when out of memory.
png_structp CreatePngReadStruct(PngErrorHook& hook);
png_structp CreatePngWriteStruct(PngErrorHook& hook);

// The state that `png` was created for, in a libpng callback.
template <class State>
State* PngStateOf(png_structp png) {
    return static_cast<State*>(static_cast<PngErrorHook*>(png_get_error_ptr(png)));
}

// Runs `call` (libpng calls only, no objects that need destroying); false when libpng gave up,
// with the reason in hook.message.
template <class Call>
bool PngGuard(PngErrorHook& hook, Call&& call) {
    if (setjmp(hook.jump) != 0) return false;
    call();
    return true;
}

}  // namespace pixadra
