#pragma once
// Which files beside NAME.dzi belong to the zoomable mosaic, and whether those standing there
// now were written by this program: a render replaces the page NAME.html and the folder
// NAME_files/, and a page a browser saved "complete" has just such a pair.
#include <string>
#include <vector>

namespace pixadra {

// The line every page of this program carries in its head (pages of every version do).
inline constexpr const char* kDeepZoomGeneratorLine = "<meta name=\"generator\" content=\"Pixadra\">";

// The page and the tiles folder (without "/") beside the description `descriptionPath`; both
// empty for a name that does not end in ".dzi".
struct DeepZoomPartPaths {
    std::string page;
    std::string tiles;
};
DeepZoomPartPaths DeepZoomPartsOf(const std::string& descriptionPath);

// The page or tiles folder of the mosaic at `descriptionPath` that `path` is or lies inside (by
// any spelling or link), or empty.
std::string ZoomablePartHolding(const std::string& path, const std::string& descriptionPath);

// The page and tiles folder beside `descriptionPath` that exist but are not recognisably this
// program's: a page is its own when it is a regular file with the generator line near its top, a
// tiles folder when it is a folder beside such a page. Empty when a render may replace what is
// there without asking.
std::vector<std::string> ForeignZoomableParts(const std::string& descriptionPath);

}  // namespace pixadra
