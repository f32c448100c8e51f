/*
 * Byte-level text helpers. They fold case for comparisons and use UTF-8 validation to choose
 * between cutting at character boundaries and reading text as Windows-1252. They also format
 * numbers with the session's separators, pick fields and trim ends.
 */
#include "support/Text.h"

#include <cmath>
#include <cstdio>

namespace pixadra {

std::string FoldCase(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<unsigned char>(text[i]);
        // ASCII lower case is 32 above upper case.
        if (b >= 'a' && b <= 'z') {
            out += static_cast<char>(b - 32);
        } else if (b == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE (except U+00F7) are the lower-case Latin-1 letters: C3 A0..BE -> C3 80..9E.
            const auto c = static_cast<unsigned char>(text[i + 1]);
            out += text[i];
            // A lone 0xC3 at the end falls through to the last branch. C3 BF is outside the range
            // and stays as it is.
            out += (c >= 0xA0 && c <= 0xBE && c != 0xB7) ? static_cast<char>(c - 0x20) : static_cast<char>(c);
            ++i;
        } else {
            out += static_cast<char>(b);
        }
    }
    return out;
}

bool EqualsIgnoreCase(const std::string& a, const std::string& b) {
    // Folding keeps the byte length, so texts of different sizes can never match, and the cheap
    // size check decides those cases first.
    return a.size() == b.size() && FoldCase(a) == FoldCase(b);
}

bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto b = static_cast<unsigned char>(text[i]);
        // Continuation bytes needed by the lead byte: 0xxxxxxx needs 0, 110xxxxx needs 1, 1110xxxx
        // needs 2 and 11110xxx needs 3; any other lead is invalid.
        int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        // C0 and C1 could only start overlong two-byte forms, and leads above F4 would pass
        // U+10FFFF.
        if (extra < 0 || (extra == 1 && b < 0xC2) || (b > 0xF4)) return false;
        // The lead byte and all its continuation bytes must lie inside the text.
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        // 0x3F >> extra keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07.
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, UTF-16 surrogates and code points above
        // U+10FFFF.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF))) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
    if (text.size() <= maxBytes) return text;
    if (!IsValidUtf8(text)) return text.substr(0, maxBytes);
    std::size_t cut = maxBytes;
    // Step back over continuation bytes so the character that straddles the limit goes whole.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut);
}

std::string ToDisplayUtf8(const std::string& text) {
    if (IsValidUtf8(text)) return text;
    // Windows-1252 bytes 0x80..0x9F differ from Latin-1; the rest map to the same code points.
    static const uint16_t k1252[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                       0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    std::string out;
    for (unsigned char b : text) {
        // Bytes A0..FF equal their code points. Every code point here is below 0x10000, so at most
        // three UTF-8 bytes are needed.
        uint32_t cp = b < 0x80 ? b : (b < 0xA0 ? k1252[b - 0x80] : b);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string GroupedNumber(int64_t value, const std::string& decimalSeparator) {
    const std::string digits = std::to_string(value);
    // The group separator is whichever of "." and "," is not the decimal separator.
    const std::string group = decimalSeparator == "," ? "." : ",";
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit that leaves a multiple of three digits, but never
        // right after the sign. For "-123456" it goes only before "4", giving "-123,456".
        if (i > 0 && (digits.size() - i) % 3 == 0 && digits[i - 1] != '-') text += group;
        text += digits[i];
    }
    return text;
}

std::string FormatDecimal(long double value, int decimals, const std::string& separator) {
    const long double scale = std::pow(10.0L, decimals);
    // nearbyintl rounds half to even, so FormatDecimal(1.25L, 1, ",") rounds 12.5 to 12 and gives
    // "1,2".
    const long double rounded = std::nearbyintl(value * scale);
    const bool negative = rounded < 0;
    const auto units = static_cast<unsigned long long>(negative ? -rounded : rounded);
    const auto divisor = static_cast<unsigned long long>(scale);
    std::string text = (negative ? "-" : "") + std::to_string(units / divisor);
    std::string fraction = std::to_string(units % divisor);
    // Restores the leading zeros of the fraction: 0.09 with 2 decimals gives units 9, fraction
    // "09", text "0,09".
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    // When the fraction was all zeros, no separator is written.
    if (!fraction.empty()) text += separator + fraction;
    return text;
}

namespace {
bool IsBlankOrControl(unsigned char c) {
    // Everything up to and including the space (NUL, tab, CR, LF, ...) and DEL count as blank.
    return c <= ' ' || c == 0x7F;
}
}  // namespace

std::string TrimBlanksAndControls(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && IsBlankOrControl(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && IsBlankOrControl(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

std::string GetField(const std::string& text, char separator, int n) {
    int i = 1;
    std::string field;
    std::string remaining = text;
    if (!text.empty()) {
        while (i <= n) {
            const auto pos = remaining.find(separator);
            if (pos == std::string::npos) {
                field = remaining;
                break;
            }
            field = remaining.substr(0, pos);
            remaining = remaining.substr(pos + 1);
            ++i;
        }
    }
    // The loop breaks at the last field with i equal to its number, so i < n means field n does
    // not exist. For "a;b;c", n=2 gives "b", n=3 gives "c" and n=4 gives "".
    return i < n ? std::string() : field;
}

}  // namespace pixadra
