#pragma once
// The viewer library of zoomable mosaics (OpenSeadragon: openseadragon.min.js, its button
// images in images/ and its licence), which the program brings along in a folder
// "openseadragon" and copies beside every page that shows a mosaic.
#include <string>
#include <vector>

namespace pixadra {

// The script every page loads from the viewer folder.
inline constexpr const char* kViewerScript = "openseadragon.min.js";

// Where the viewer folder is looked for, in order: beside the executable in `executableFolder`
// (ending in "/"), then in ../share/pixadra/ relative to it. Each ends in "/".
std::vector<std::string> ViewerLibraryCandidates(const std::string& executableFolder);
// The first candidate that holds the script. Throws FileError naming every place looked at
// when none does.
std::string FindViewerLibrary(const std::string& executableFolder);
// FindViewerLibrary for the running executable.
std::string ViewerLibraryFolder();

// Copies the viewer folder `library` with everything in it to `destination` (a folder that must
// not exist yet). Throws FileError naming the file that failed.
void CopyViewerLibrary(const std::string& library, const std::string& destination);

}  // namespace pixadra
