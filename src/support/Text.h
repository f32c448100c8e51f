#pragma once
// Text helpers for byte strings (UTF-8 on Linux, possibly other bytes from old files).
#include <cstdint>
#include <string>

namespace pixadra {

// Upper-cases ASCII letters and the Latin-1 letters of UTF-8 text (ä -> Ä, é -> É, ...);
// other bytes stay as they are. Used wherever names, paths and extensions compare without case.
std::string FoldCase(const std::string& text);
bool EqualsIgnoreCase(const std::string& a, const std::string& b);

// The first at most `maxBytes` bytes of text, without splitting a UTF-8 character
// (a text that is not valid UTF-8 is cut at the byte limit).
std::string CutUtf8(const std::string& text, std::size_t maxBytes);

bool IsValidUtf8(const std::string& text);
// Text for display: itself when valid UTF-8, else read as Windows-1252 and converted.
std::string ToDisplayUtf8(const std::string& text);

// Decimal text of a number with at most `decimals` decimals, trailing zeros dropped, and the
// given decimal separator ("0,09", "1", "0,1109").
std::string FormatDecimal(long double value, int decimals, const std::string& separator);
// A whole number in groups of three digits: 200000000 as "200.000.000" where the decimal
// separator is "," and "200,000,000" where it is ".".
std::string GroupedNumber(int64_t value, const std::string& decimalSeparator);

// The n-th field (1-based) of text split at separator; empty when there are fewer fields.
std::string GetField(const std::string& text, char separator, int n);

// Leading and trailing blanks and control characters removed.
std::string TrimBlanksAndControls(const std::string& text);

}  // namespace pixadra
