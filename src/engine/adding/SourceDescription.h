#pragma once
// The source description of a picture: its path, or the description that the
// "sources.list.txt" of its folder gives it ("name;description" per line).
#include <string>

#include "engine/session/SourcesCache.h"

namespace pixadra {

// The picture's description, from the cache or its folder's list file. The picture's name is
// looked up in the list without regard to case. Throws FileError when an existing list file
// cannot be read.
std::string SourceDescription(SourcesCache& cache, const std::string& picturePath);

// Forgets the cached list (for a run that must see edited list files).
void ClearSourcesCache(SourcesCache& cache);

}  // namespace pixadra
