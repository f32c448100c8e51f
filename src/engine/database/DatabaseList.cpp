#include "engine/database/DatabaseList.h"

#include <optional>
#include <string_view>

#include "engine/database/IndexFormat.h"
#include "support/Collation.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra {
namespace {

// Reads up to the first 30 bytes of an index. One that cannot be opened or read is left out
// of every list, so nothing offers to delete a database merely because it could not be read.
std::optional<IndexHeaderKind> ReadHeaderKind(const std::string& indexPath) {
    const File index = File::TryOpenForReading(indexPath);
    if (!index.IsOpen()) return std::nullopt;
    uint8_t header[kIndexHeaderSize];
    try {
        return ClassifyIndexHeader(header, index.ReadAtMost(0, header, sizeof header));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

}  // namespace

void ListDataBases(const std::string& folder, std::vector<std::string>* valid, std::vector<std::string>* old,
                   std::vector<std::string>* damaged) {
    const std::string base = WithTrailingSlash(folder);
    for (std::vector<std::string>* list : {valid, old, damaged}) {
        if (list) list->clear();
    }
    for (const std::string& file : ListFolder(base).files) {
        // The program writes lower-case extensions; both files must be there under those names.
        if (file.size() < 4 || file.compare(file.size() - 4, 4, ".dat") != 0) continue;
        const std::string name = file.substr(0, file.size() - 4);
        if (!FileExists(base + name + ".idx") || !FileExists(base + name + ".dat")) continue;
        const std::optional<IndexHeaderKind> kind = ReadHeaderKind(base + name + ".idx");
        if (!kind) continue;
        std::vector<std::string>* list = *kind == IndexHeaderKind::kValid         ? valid
                                         : *kind == IndexHeaderKind::kOlderFormat ? old
                                                                                  : damaged;
        if (list) list->push_back(name);
    }
    for (std::vector<std::string>* list : {valid, old, damaged}) {
        if (list) SortStrings(*list);
    }
}

std::string CleanDataBaseName(const std::string& name) {
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) clean += c;
    }
    return clean;
}

int64_t DatabaseTileCount(const std::string& databasePath) {
    const int64_t size = FileSize(databasePath + ".idx");
    return size < kIndexHeaderSize ? 0 : (size - kIndexHeaderSize) / kIndexRecordSize;
}

}  // namespace pixadra
