/*
 * Parses INI text into sections of ordered key and value pairs and answers lookups in them,
 * matching section and key names without regard to case.
 */
#include "support/IniFile.h"

#include <sstream>

#include "support/Errors.h"
#include "support/File.h"
#include "support/Text.h"

namespace pixadra {
namespace {

// Old language files may be Windows-1252; everything inside the program is UTF-8.
std::string AsUtf8(const std::string& text) {
    return IsValidUtf8(text) ? text : ToDisplayUtf8(text);
}

}  // namespace

IniFile IniFile::Parse(const std::string& rawText) {
    IniFile ini;
    std::string text = AsUtf8(rawText);
    // The mark is stripped after the conversion, so it is only removed from text that was already
    // valid UTF-8.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    Section* current = nullptr;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string trimmed = TrimBlanksAndControls(line);
        // A semicolon starts a comment only at the start of a trimmed line.
        if (trimmed.empty() || trimmed[0] == ';') continue;
        if (trimmed.front() == '[' && trimmed.back() == ']') {
            const std::string name = trimmed.substr(1, trimmed.size() - 2);
            current = nullptr;
            for (auto& s : ini.sections_) {
                // Sections of one name are merged, so a repeated header continues the first
                // section.
                if (EqualsIgnoreCase(s.name, name)) current = &s;
            }
            if (!current) {
                ini.sections_.push_back({name, {}});
                // The pointer is taken after push_back, which may move the vector's elements.
                current = &ini.sections_.back();
            }
            continue;
        }
        const auto eq = line.find('=');
        // Lines before the first section and lines without '=' are dropped.
        if (!current || eq == std::string::npos) continue;
        // The line is split at the first '=' of the untrimmed line, so key and value keep their
        // blanks and any later '=' stays in the value: "a = b=c" gives key "a " and value " b=c".
        current->entries.emplace_back(line.substr(0, eq), line.substr(eq + 1));
    }
    return ini;
}

std::optional<IniFile> IniFile::Load(const std::string& path) {
    // Through File, which does not wait on a FIFO of that name.
    const File file = File::TryOpenForReading(path);
    // A missing or non-regular file, or one that cannot be opened, gives no IniFile rather than an
    // error.
    if (!file.IsOpen()) return std::nullopt;
    try {
        std::string content(static_cast<std::size_t>(file.Size()), '\0');
        // The string is cut to what was read, in case the file shrank after Size.
        content.resize(file.ReadAtMost(0, content.data(), content.size()));
        return Parse(content);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

std::optional<std::string> IniFile::Value(const std::string& section, const std::string& key) const {
    for (const auto& s : sections_) {
        if (!EqualsIgnoreCase(s.name, section)) continue;
        for (const auto& [k, v] : s.entries) {
            // When a key is repeated, its first entry wins.
            if (EqualsIgnoreCase(k, key)) return v;
        }
    }
    return std::nullopt;
}

std::vector<std::string> IniFile::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    for (const auto& s : sections_) {
        if (!EqualsIgnoreCase(s.name, section)) continue;
        // Keys come back in file order, repeats included.
        for (const auto& entry : s.entries) keys.push_back(entry.first);
    }
    return keys;
}

}  // namespace pixadra
