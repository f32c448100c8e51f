#pragma once
// An INI file as the language file is one: "[Section]" lines and "key=value" lines whose
// sections and keys match without regard to case.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pixadra {

class IniFile {
  public:
    // Parses INI text: "[Section]" lines, "key=value" lines (key = text before the first "="),
    // ";" comments. Keys keep their file order within a section. Text that is not UTF-8 is
    // taken as Windows-1252, as old language files are.
    static IniFile Parse(const std::string& text);
    // Reads a file; nullopt when it cannot be read.
    static std::optional<IniFile> Load(const std::string& path);

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    // Keys of a section in file order (empty when the section is missing).
    std::vector<std::string> Keys(const std::string& section) const;

  private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    std::vector<Section> sections_;
};

}  // namespace pixadra
