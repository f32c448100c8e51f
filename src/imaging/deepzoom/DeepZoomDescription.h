#pragma once
// The .dzi file: the XML that describes a Deep Zoom pyramid (tile size, overlap, tile format
// and the full picture's size).
#include <string>

#include "imaging/deepzoom/DeepZoomLayout.h"

namespace pixadra {

// The namespace every .dzi names.
inline constexpr const char* kDeepZoomNamespace = "http://schemas.microsoft.com/deepzoom/2008";

// The description of a pyramid of JPEG tiles.
std::string DeepZoomDescription(const DeepZoomLayout& layout);
// The layout a description gives. Throws DecodeError naming `what` when the text is no Deep
// Zoom description, its tiles are not JPEG or its numbers are out of range.
DeepZoomLayout ParseDeepZoomDescription(const std::string& text, const std::string& what);

}  // namespace pixadra
