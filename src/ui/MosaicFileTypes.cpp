/*
 * Builds the mosaic save dialog's type list from a fixed table and adds a missing extension to
 * typed names.
 */
#include "MosaicFileTypes.h"

#include "imaging/MosaicFormat.h"
#include "support/Language.h"

namespace pixadra {

std::vector<FileFilter> MosaicFilters(const Messages& messages) {
    static const struct {
        const char* key;
        std::vector<std::string> patterns;
    } kTypes[] = {
        {"MosaicTypeBmp", {"*.bmp"}},
        {"MosaicTypePng", {"*.png"}},
        {"MosaicTypeTiff", {"*.tif", "*.tiff"}},
        {"MosaicTypeJpeg", {"*.jpg", "*.jpeg"}},
        {"MosaicTypeDzi", {"*.dzi"}},
    };
    std::vector<FileFilter> filters;
    for (const auto& type : kTypes)
        filters.push_back({GetLanguageWord(messages, "Other", type.key), type.patterns});
    return filters;
}

std::string WithMosaicExtension(const std::string& name, const FileFilter& chosen) {
    // A name is returned unchanged when it is empty, when it already has a mosaic extension, or
    // when the chosen type has no patterns.
    if (name.empty() || MosaicFormatOfName(name) || chosen.patterns.empty()) return name;
    const std::string& pattern = chosen.patterns.front();  // "*.png"
    // A leading "*" is dropped. Under TIFF, "Karte" becomes "Karte.tif" from the first pattern; a
    // pattern without "*" is appended whole.
    return name + (pattern.rfind("*", 0) == 0 ? pattern.substr(1) : pattern);
}

}  // namespace pixadra
