#pragma once
// A mosaic on paper: its size at a print resolution, and the tile width that makes it as wide
// as asked.
#include <cstdint>
#include <optional>
#include <string>

#include "imaging/TileShape.h"

namespace pixadra {

constexpr long double kCentimetresPerInch = 2.54L;

struct PrintSize {
    long double widthCm = 0;
    long double heightCm = 0;
};

// The printed size of width x height pixels at dpi dots per inch (dpi >= 1).
PrintSize MosaicPrintSize(int64_t width, int64_t height, int dpi);

// A length with its unit, "42cm", "420 mm", "16.5in" (a decimal comma also goes), in inches;
// nothing for anything else or a length not above 0.
std::optional<long double> ParsePrintLength(const std::string& text);

// The widest tile (as the options keep it: whole units of the shape) with which `columns`
// tiles are at most `inches` wide at `dpi`; nothing when even the smallest tile is too wide.
std::optional<TileSize> TileSizeForPrintWidth(int64_t columns, long double inches, int dpi, TileShape shape);

}  // namespace pixadra
