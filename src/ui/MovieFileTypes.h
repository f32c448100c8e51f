#pragma once
// The types the movie dialog offers: the movie formats the player can decode on this machine
// ("Filme (*.mp4 *.mkv ...)"), then every file.
#include <vector>

#include "FileChooser.h"
#include "support/Messages.h"

namespace pixadra {

// The movies first, described by the words "MovieTypes" and "AllFilesType" of section "Other";
// only "all files" when the player names no format.
std::vector<FileFilter> MovieFilters(const Messages& messages);

}  // namespace pixadra
