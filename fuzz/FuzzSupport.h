#pragma once
// What the fuzz targets share: a quiet dialog presenter, a lowered picture ceiling, and a
// scratch file for readers that take a path.
#include <cstddef>
#include <cstdint>
#include <string>

#include "support/Messages.h"

namespace pixadra::fuzz {

// A presenter that answers every dialog as closing it would, and shows nothing.
void Quieten(Messages& messages);

// Pictures are held to 25 megapixels.
// (At the default ceiling a lawful arithmetic-coded JPEG of a few hundred bytes may take a
// gigabyte and seconds, which is the documented price of the ceiling, not a fault; the ceiling
// itself is tested by the unit tests. Lowered, every input that takes much memory or time for
// its size is a fault the fuzzer should report.)
inline constexpr int64_t kPictureCeiling = 25'000'000;

// Writes the bytes to a file of this process (in /dev/shm when there is one) whose name ends in
// `suffix`, and returns its path. A target uses one suffix; the file is removed at exit.
std::string WriteScratchFile(const uint8_t* data, std::size_t size, const std::string& suffix);

}  // namespace pixadra::fuzz
