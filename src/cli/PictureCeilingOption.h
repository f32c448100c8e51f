#pragma once
// --max-pixels: the ceiling on the pixels of a picture that the commands reading pictures accept.
#include <cstddef>
#include <string>

#include "cli/ArgumentParser.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
struct Session;
}

namespace pixadra::cli {

extern const OptionRule kMaxPixelsOption;
// The option's lines for a command's --help, its descriptions starting at `column`.
std::string MaxPixelsHelp(std::size_t column);

// Sets the session's ceiling from --max-pixels, or leaves the default; throws UsageError for a
// value outside 2000000 .. the largest picture a bitmap holds.
void ApplyMaxPixels(const ParsedArguments& args, Session& session);

// Why a picture did not load, naming the file and the cause; a picture too large for the
// ceiling adds the option that raises it.
std::string PictureRefusal(const PictureLoadFailure& failure);
// Throws that refusal as a CliError.
[[noreturn]] void RefusePicture(const PictureLoadFailure& failure);

}  // namespace pixadra::cli
