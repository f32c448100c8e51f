/*
 * Looks for the viewer folder in each candidate place in turn, recognising it by the viewer script
 * it holds, and copies it with all its subfolders to a new destination. The copy walks the tree
 * with error codes instead of exceptions and turns each failure into a FileError that names the
 * path involved.
 */
#include "imaging/deepzoom/ViewerLibrary.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"

namespace pixadra {

std::vector<std::string> ViewerLibraryCandidates(const std::string& executableFolder) {
    std::vector<std::string> candidates = ProgramDataCandidates(executableFolder, "openseadragon");
    // The slash is needed because FindViewerLibrary appends the script name directly to each
    // candidate.
    for (std::string& candidate : candidates) candidate = WithTrailingSlash(candidate);
    return candidates;
}

std::string FindViewerLibrary(const std::string& executableFolder) {
    const std::vector<std::string> candidates = ViewerLibraryCandidates(executableFolder);
    std::string places;
    for (const std::string& candidate : candidates) {
        if (FileExists(candidate + kViewerScript)) return candidate;
        // Builds the list for the error, e.g. "\"a/\" nor \"b/\"" after two candidates.
        places += (places.empty() ? "\"" : " nor \"") + candidate + "\"";
    }
    throw FileError("The viewer of zoomable mosaics is missing: neither " + places + " holds " +
                    kViewerScript);
}

namespace {

// Byte by byte through File, so that a failure says what the system said and where (a short copy
// would otherwise be only "Input/output error").
void CopyFile(const std::string& from, const std::string& to) {
    const File source = File::OpenForReading(from);
    int error = 0;
    File target = File::TryCreateNew(to, error);
    // The message carries the errno from the failed create.
    if (!target.IsOpen())
        throw SystemFileError("Cannot create \"" + to + "\": " + std::strerror(error), error);
    std::vector<uint8_t> buffer(std::size_t{1} << 16);
    // Reads at growing offsets, 64 KiB at a time, until a read returns no bytes.
    for (int64_t offset = 0;;) {
        const std::size_t got = source.ReadAtMost(offset, buffer.data(), buffer.size());
        if (got == 0) break;
        target.WriteAll(buffer.data(), got);
        offset += static_cast<int64_t>(got);
    }
}

}  // namespace

std::string ViewerLibraryFolder() {
    return FindViewerLibrary(ExecutableFolder());
}

void CopyViewerLibrary(const std::string& library, const std::string& destination) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::create_directory(destination, error);
    if (error) throw FileError("Cannot create \"" + destination + "\": " + error.message());
    // Any error, from opening, stepping or the directory test, ends the loop and is thrown after
    // it.
    for (fs::recursive_directory_iterator it(library, error), end; !error && it != end; it.increment(error)) {
        // Keeps the entry's place under the library: "lib/images/a.png" becomes destination +
        // "/images/a.png".
        const fs::path target = fs::path(destination) / fs::relative(it->path(), library);
        // The iterator visits a folder before its contents, so each target folder exists before
        // files are copied into it.
        if (it->is_directory(error)) {
            fs::create_directory(target, error);
            if (error) throw FileError("Cannot create \"" + target.string() + "\": " + error.message());
        } else if (!error) {
            CopyFile(it->path().string(), target.string());
        }
    }
    if (error) throw FileError("Cannot read \"" + library + "\": " + error.message());
}

}  // namespace pixadra
