#pragma once
// The "sources.list.txt" a session read last.
#include <string>
#include <utility>
#include <vector>

namespace pixadra {

// The list file read last, kept for the session and read again only for a list file of another
// path (compared byte for byte).
struct SourcesCache {
    std::string listPath;  // empty: nothing cached
    std::vector<std::pair<std::string, std::string>> pairs;
};

}  // namespace pixadra
