/*
 * Works on a tile database's files by path. It lists a folder's databases by what their index
 * header says, appends a tile through a DatabaseWriter, and reads one tile's JPEG bytes after
 * checking that they lie inside the data file. ListDataBases reads only each index's header and
 * sorts each list with SortStrings, which orders case-folded names by the user's locale, looked up
 * once by UserCollation.
 */
#include "engine/DatabaseFiles.h"

#include <algorithm>
#include <locale>
#include <optional>

#include "engine/DatabaseWriter.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/SystemInfo.h"
#include "support/Text.h"

namespace pixadra {
namespace {

// Reads up to the first 30 bytes of an index. One that cannot be opened or read is left out
// of every list, so nothing offers to delete a database merely because it could not be read.
std::optional<IndexHeaderKind> ReadHeaderKind(const std::string& indexPath) {
    const File index = File::TryOpenForReading(indexPath);
    if (!index.IsOpen()) return std::nullopt;
    uint8_t header[kIndexHeaderSize];
    try {
        // ReadAtMost returns how many bytes it got, so a 12-byte index is classified from those 12
        // alone; a read error becomes no kind rather than an exception.
        return ClassifyIndexHeader(header, index.ReadAtMost(0, header, sizeof header));
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::string DatabaseNameOf(const std::string& databasePath) {
    return FileNameOf(databasePath);
}

const std::collate<char>* UserCollation() {
    // The lambda runs only on the first call; the locale is static, so the facet pointer stays
    // valid after the lambda returns.
    static const std::collate<char>* collation = []() -> const std::collate<char>* {
        try {
            static const std::locale user("");
            return &std::use_facet<std::collate<char>>(user);
        } catch (const std::exception&) {
            return nullptr;  // no usable user locale: folded byte order alone
        }
    }();
    return collation;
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
        // A kind other than kValid or kOlderFormat goes to damaged; a null list drops the name.
        std::vector<std::string>* list = *kind == IndexHeaderKind::kValid         ? valid
                                         : *kind == IndexHeaderKind::kOlderFormat ? old
                                                                                  : damaged;
        if (list) list->push_back(name);
    }
    for (std::vector<std::string>* list : {valid, old, damaged}) {
        if (list) SortStrings(*list);
    }
}

void WriteIndexHeader(ByteSink& sink) {
    const std::vector<uint8_t> header = EncodeIndexHeader(LocalDateTimeAsDays());
    sink.Write(header.data(), header.size());
}

void AppendTile(const std::string& databasePath, const std::vector<uint8_t>& jpeg, IndexRecord record) {
    // The writer locks in its constructor, throwing when another process holds the lock, and
    // unlocks at the end of this call.
    DatabaseWriter writer(databasePath);
    writer.Append(jpeg, std::move(record));
}

std::vector<uint8_t> ReadTileJpeg(const std::string& databasePath, int32_t offset, int32_t size) {
    const std::string path = databasePath + ".dat";
    const int64_t length = FileSize(path);
    // A negative size is treated as a missing file.
    if (length < 0 || !FileExists(path)) {
        throw FileError("The data file \"" + path + "\" of database \"" + DatabaseNameOf(databasePath) +
                        "\" is missing");
    }
    // Checked before the range test, so a zero size gets this message even when its offset is out
    // of range.
    if (size == 0) {
        // Every tile holds a JPEG stream; a record without one is damaged, not the data file.
        throw FileError("The index of database \"" + DatabaseNameOf(databasePath) +
                        "\" gives the tile at offset " + std::to_string(offset) +
                        " a size of 0 bytes: its record is damaged, so no picture of "
                        "it can be read from the data file");
    }
    // The sum is taken in 64 bits so it cannot wrap: offset 2,000,000,000 with 500,000,000 bytes
    // gives 2,500,000,000, which is refused.
    if (offset < 0 || size < 0 || static_cast<int64_t>(offset) + size > length) {
        throw FileError("The tile at offset " + std::to_string(offset) + " with " + std::to_string(size) +
                        " bytes lies outside the data file of database \"" + DatabaseNameOf(databasePath) +
                        "\" (" + std::to_string(length) + " bytes)");
    }
    return ReadFileRange(path, offset, size);
}

void SortStrings(std::vector<std::string>& list) {
    struct Keyed {
        std::string folded;
        std::string text;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(list.size());
    // Folding happens once per string, not once per comparison.
    for (std::string& text : list) keyed.push_back({FoldCase(text), std::move(text)});
    const std::collate<char>* collation = UserCollation();
    // Locale order first; equal keys fall back to byte order so the result never depends on
    // the sort's inner working.
    std::sort(keyed.begin(), keyed.end(), [collation](const Keyed& a, const Keyed& b) {
        if (collation) {
            const int c = collation->compare(a.folded.data(), a.folded.data() + a.folded.size(),
                                             b.folded.data(), b.folded.data() + b.folded.size());
            if (c != 0) return c < 0;
        }
        // Without a collation, or when it calls two keys equal, folded byte order decides; equal
        // folded keys fall back to the texts' byte order.
        if (a.folded != b.folded) return a.folded < b.folded;
        return a.text < b.text;
    });
    list.clear();
    for (Keyed& k : keyed) list.push_back(std::move(k.text));
}

// Keeps every other byte in order: "a/b:c" becomes "abc", and a name made only of these characters
// becomes empty.
std::string CleanDataBaseName(const std::string& name) {
    std::string clean;
    clean.reserve(name.size());
    for (char c : name) {
        if (std::string_view("\\/:*?\"<>|").find(c) == std::string_view::npos) clean += c;
    }
    return clean;
}

}  // namespace pixadra
