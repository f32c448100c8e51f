#include "engine/adding/SourceDescription.h"

#include <utility>
#include <vector>

#include "engine/session/SourcesCache.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/Text.h"
namespace pixadra {
namespace {

// Lines as a text-file reader splits them: CR LF, LF or CR end a line; a break at the very
// end does not start another line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n') continue;
        lines.push_back(text.substr(start, i - start));
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

}  // namespace

std::string SourceDescription(SourcesCache& cache, const std::string& picturePath) {
    const std::string listPath = FolderOf(picturePath) + "sources.list.txt";
    if (!FileExists(listPath)) return picturePath;
    // Byte for byte: "Trip/" and "trip/" are two folders with two lists.
    if (cache.listPath.empty() || cache.listPath != listPath) {
        const std::vector<uint8_t> bytes = ReadWholeFile(listPath);
        std::vector<std::pair<std::string, std::string>> pairs;
        std::string text(bytes.begin(), bytes.end());
        // Editors that save UTF-8 with a byte-order mark put it before the first name.
        if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
        for (const std::string& line : SplitLines(text)) {
            pairs.emplace_back(GetField(line, ';', 1), GetField(line, ';', 2));
        }
        // Only a list that was read completely replaces the cache.
        cache.pairs = std::move(pairs);
        cache.listPath = listPath;
    }
    const std::string name = FoldCase(FileNameOf(picturePath));
    for (const auto& [fileName, description] : cache.pairs) {
        if (FoldCase(fileName) == name) return description;
    }
    return picturePath;
}

void ClearSourcesCache(SourcesCache& cache) {
    cache.listPath.clear();
    cache.pairs.clear();
}

}  // namespace pixadra
