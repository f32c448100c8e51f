#include "cli/LineEscaping.h"

namespace pixadra::cli {
namespace {

bool Continuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 character at `i` (no overlong forms, surrogates or values past
// U+10FFFF), or 0 when the byte there does not start one.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = at(i);
    const std::size_t left = s.size() - i;
    if (c < 0x80) return 1;
    if (c >= 0xC2 && c <= 0xDF) return left >= 2 && Continuation(at(i + 1)) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (left < 3 || !Continuation(at(i + 1)) || !Continuation(at(i + 2))) return 0;
        if (c == 0xE0 && at(i + 1) < 0xA0) return 0;   // overlong
        if (c == 0xED && at(i + 1) >= 0xA0) return 0;  // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (left < 4 || !Continuation(at(i + 1)) || !Continuation(at(i + 2)) || !Continuation(at(i + 3)))
            return 0;
        if (c == 0xF0 && at(i + 1) < 0x90) return 0;   // overlong
        if (c == 0xF4 && at(i + 1) >= 0x90) return 0;  // past U+10FFFF
        return 4;
    }
    return 0;
}

// C1 controls (U+0080..U+009F) and the line and paragraph separators (U+2028, U+2029) break or
// hide lines on terminals as the C0 controls do.
bool InvisibleCharacter(const std::string& s, std::size_t i, std::size_t length) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    if (length == 2) return at(i) == 0xC2 && at(i + 1) < 0xA0;
    if (length == 3) return at(i) == 0xE2 && at(i + 1) == 0x80 && (at(i + 2) == 0xA8 || at(i + 2) == 0xA9);
    return false;
}

void AppendOctal(std::string& out, unsigned char c) {
    out += '\\';
    out += static_cast<char>('0' + (c >> 6));
    out += static_cast<char>('0' + ((c >> 3) & 7));
    out += static_cast<char>('0' + (c & 7));
}

}  // namespace

std::string EscapeForOneLine(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        const std::size_t length = Utf8Length(bytes, i);
        if (length == 0 || InvisibleCharacter(bytes, i, length)) {
            for (std::size_t k = 0; k < (length == 0 ? 1 : length); ++k)
                AppendOctal(out, static_cast<unsigned char>(bytes[i + k]));
            i += length == 0 ? 1 : length;
            continue;
        }
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            AppendOctal(out, c);
        } else {
            out.append(bytes, i, length);
        }
        i += length;
    }
    return out;
}

}  // namespace pixadra::cli
