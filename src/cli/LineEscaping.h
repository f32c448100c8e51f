#pragma once
// File names and descriptions on one line of output, as `ls -b` shows names: valid UTF-8 text
// stays as it is; a backslash becomes "\\", tab, newline and carriage return "\t", "\n", "\r",
// and every other control character and every byte that is not part of valid UTF-8 "\ooo"
// (three octal digits of the byte), so the exact bytes can be read back from the line.
#include <string>

namespace pixadra::cli {

std::string EscapeForOneLine(const std::string& bytes);

}  // namespace pixadra::cli
