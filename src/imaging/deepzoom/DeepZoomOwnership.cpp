/*
 * Names the page and tiles folder of a .dzi and tells whether they are this program's.
 * DeepZoomPartsOf derives both names from the page path. ZoomablePartHolding matches the page by
 * file identity and the folder by resolved path prefix. ForeignZoomableParts checks each with
 * lstat and reads the page's head for the generator line.
 */
#include "imaging/deepzoom/DeepZoomOwnership.h"

#include <sys/stat.h>

#include <filesystem>

#include "imaging/deepzoom/DeepZoomStaging.h"
#include "support/File.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

// The generator line stands in the page's head, well inside its first bytes.
constexpr std::size_t kHeadBytes = 4096;

bool IsOwnPage(const std::string& page) {
    const File file = File::TryOpenForReading(page, File::Links::kRefuse);
    if (!file.IsOpen()) return false;
    std::string head(kHeadBytes, '\0');
    try {
        // A page shorter than kHeadBytes is cut to what was read; a read error makes it not ours.
        head.resize(file.ReadAtMost(0, head.data(), head.size()));
    } catch (const FileError&) {
        return false;
    }
    return head.find(kDeepZoomGeneratorLine) != std::string::npos;
}

// lstat: a link of the part's name is something in the way, not nothing.
bool Stands(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0;
}

std::filesystem::path Resolved(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    // When weakly_canonical fails, the lexically normal path is compared instead.
    return error ? std::filesystem::path(path).lexically_normal() : resolved;
}

}  // namespace

DeepZoomPartPaths DeepZoomPartsOf(const std::string& descriptionPath) {
    const std::string page = DeepZoomPagePath(descriptionPath);
    if (page.empty()) return {};
    // For example, a/NAME.html gives a/NAME_files.
    return {page, page.substr(0, page.size() - std::string(".html").size()) + "_files"};
}

std::string ZoomablePartHolding(const std::string& path, const std::string& descriptionPath) {
    const DeepZoomPartPaths parts = DeepZoomPartsOf(descriptionPath);
    if (parts.page.empty()) return {};
    if (SameFile(path, parts.page)) return parts.page;
    const std::filesystem::path inside = Resolved(path), tiles = Resolved(parts.tiles);
    auto from = inside.begin();
    // Compared by path components: a/NAME_files/5/0_0.jpg lies inside a/NAME_files, while
    // a/NAME_files2 does not.
    for (auto part = tiles.begin(); part != tiles.end(); ++part, ++from) {
        if (from == inside.end() || *from != *part) return {};
    }
    return parts.tiles;
}

std::vector<std::string> ForeignZoomableParts(const std::string& descriptionPath) {
    const DeepZoomPartPaths parts = DeepZoomPartsOf(descriptionPath);
    if (parts.page.empty()) return {};
    std::vector<std::string> foreign;
    struct stat st {};
    const bool pageStands = Stands(parts.page, st);
    const bool ownPage = pageStands && S_ISREG(st.st_mode) && IsOwnPage(parts.page);
    if (pageStands && !ownPage) foreign.push_back(parts.page);
    // A tiles entry counts as foreign beside a missing or foreign page, or when it is not a
    // folder.
    if (Stands(parts.tiles, st) && !(ownPage && S_ISDIR(st.st_mode))) foreign.push_back(parts.tiles);
    return foreign;
}

}  // namespace pixadra
