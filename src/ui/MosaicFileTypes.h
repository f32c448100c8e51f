#pragma once
// The file types the mosaic's save dialog offers, BMP first, described in the language file's
// words, and the extension a name typed without one takes from the chosen type.
#include <string>
#include <vector>

#include "FileChooser.h"
#include "support/Messages.h"

namespace pixadra {

// BMP, PNG, TIFF, JPEG and the zoomable mosaic, in this order; the descriptions are the words
// "MosaicTypeBmp" ... "MosaicTypeDzi" of section "Other".
std::vector<FileFilter> MosaicFilters(const Messages& messages);

// `name` as it is when it ends in any mosaic format's extension (the format follows the name),
// else with the chosen type's first extension appended: "Urlaub" under PNG -> "Urlaub.png".
std::string WithMosaicExtension(const std::string& name, const FileFilter& chosen);

}  // namespace pixadra
