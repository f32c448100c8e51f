#pragma once
// The page NAME.html beside NAME.dzi that shows the mosaic zoomable and pannable in a browser,
// straight from the disk: the pyramid's description is written into the page (a page opened
// from file:// may not fetch the .dzi), and the viewer library is loaded from the tiles folder,
// so the page keeps working when the three are copied to a web site.
#include <string>

#include "imaging/deepzoom/DeepZoomLayout.h"

namespace pixadra {

// The folder inside NAME_files/ that holds the page's copy of the viewer library.
inline constexpr const char* kViewerFolderName = "viewer";

// The page for the pyramid NAME.dzi with `name` = NAME (file name bytes, UTF-8): titled with
// the name, in German.
std::string DeepZoomPage(const std::string& name, const DeepZoomLayout& layout);

// `text` with &, <, >, " and ' written as character references.
std::string EscapeHtml(const std::string& text);
// `text` as one segment of a relative URL path: every byte outside A-Z a-z 0-9 - . _ ~ written
// as %XX.
std::string EscapeUrlSegment(const std::string& text);

}  // namespace pixadra
