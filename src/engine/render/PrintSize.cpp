/*
 * Converts between pixels and printed lengths: MosaicPrintSize turns pixels into centimetres,
 * ParsePrintLength reads a typed length into inches, and TileSizeForPrintWidth turns a wanted
 * print width into the widest tile whose columns fit it.
 */
#include "engine/render/PrintSize.h"

#include <cctype>
#include <cstdlib>

#include "support/Rounding.h"

namespace pixadra {

PrintSize MosaicPrintSize(int64_t width, int64_t height, int dpi) {
    // Each pixel covers 2.54 / dpi cm, so 3000 pixels at 300 dpi are 25.4 cm.
    const long double perPixel = kCentimetresPerInch / dpi;
    return {static_cast<long double>(width) * perPixel, static_cast<long double>(height) * perPixel};
}

std::optional<long double> ParsePrintLength(const std::string& text) {
    // The number is the leading run of digits, dots and commas; the rest, after any spaces, is the
    // unit.
    std::size_t end = 0;
    while (end < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.' || text[end] == ','))
        ++end;
    std::string number = text.substr(0, end);
    for (char& c : number)
        if (c == ',') c = '.';
    // With commas turned to dots, "1,5.2cm" reads "1.5.2" and is refused, as is "." with no digit.
    if (number.empty() || number.find_first_of("0123456789") == std::string::npos ||
        number.find('.') != number.rfind('.'))
        return std::nullopt;
    std::size_t unitStart = end;
    while (unitStart < text.size() && text[unitStart] == ' ') ++unitStart;
    std::string unit = text.substr(unitStart);
    // The unit is matched in any case ("CM" goes), but anything after it, even a space, makes it
    // unknown.
    for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const long double value = std::strtold(number.c_str(), nullptr);
    long double inches = 0;
    if (unit == "cm") {
        inches = value / kCentimetresPerInch;
    } else if (unit == "mm") {
        // 420 mm is 420 / 25.4 = 16.54 inches.
        inches = value / (10 * kCentimetresPerInch);
    } else if (unit == "in") {
        inches = value;
    } else {
        return std::nullopt;
    }
    // Written as !(x > 0) so that NaN is refused along with zero.
    if (!(inches > 0)) return std::nullopt;
    return inches;
}

std::optional<TileSize> TileSizeForPrintWidth(int64_t columns, long double inches, int dpi, TileShape shape) {
    if (columns <= 0 || dpi <= 0 || !(inches > 0)) return std::nullopt;
    // The pixels that fit: a part of a pixel does not make one.
    const int64_t pixels = Trunc(inches * dpi + 1e-9L);  // 25.4 cm at 300 dpi is 3000 pixels, not 2999
    // Whole pixels per column: 3000 pixels over 7 columns give 428.
    const int64_t widest = WholeUnitWidth(pixels / columns, shape);
    if (widest < Proportion(shape).minWidth) return std::nullopt;
    return TileSizeForWidth(widest, shape, INT32_MAX);
}

}  // namespace pixadra
