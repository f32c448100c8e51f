#include "imaging/deepzoom/ViewerLibrary.h"

#include <filesystem>

#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"

namespace pixadra {

std::vector<std::string> ViewerLibraryCandidates(const std::string& executableFolder) {
    std::vector<std::string> candidates = ProgramDataCandidates(executableFolder, "openseadragon");
    for (std::string& candidate : candidates) candidate = WithTrailingSlash(candidate);
    return candidates;
}

std::string FindViewerLibrary(const std::string& executableFolder) {
    const std::vector<std::string> candidates = ViewerLibraryCandidates(executableFolder);
    std::string places;
    for (const std::string& candidate : candidates) {
        if (FileExists(candidate + kViewerScript)) return candidate;
        places += (places.empty() ? "\"" : " nor \"") + candidate + "\"";
    }
    throw FileError("The viewer of zoomable mosaics is missing: neither " + places + " holds " +
                    kViewerScript);
}

std::string ViewerLibraryFolder() {
    return FindViewerLibrary(ExecutableFolder());
}

void CopyViewerLibrary(const std::string& library, const std::string& destination) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directory(destination, error);
    if (error) throw FileError("Cannot create \"" + destination + "\": " + error.message());
    for (fs::recursive_directory_iterator it(library, error), end; !error && it != end; it.increment(error)) {
        const fs::path target = fs::path(destination) / fs::relative(it->path(), library);
        if (it->is_directory(error)) {
            fs::create_directory(target, error);
        } else {
            fs::copy_file(it->path(), target, error);
        }
        if (error) throw FileError("Cannot copy \"" + it->path().string() + "\": " + error.message());
    }
    if (error) throw FileError("Cannot read \"" + library + "\": " + error.message());
}

}  // namespace pixadra
