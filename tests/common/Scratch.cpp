/*
 * Makes temporary test folders and loads the program's language words once per process, sharing
 * them with every TestSession and with ProgramWords.
 */
#include "common/Scratch.h"

#include <stdlib.h>

#include <filesystem>
#include <optional>

#include "support/Language.h"

namespace pixadra::testing {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixadra-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, path_ keeps the unfilled pattern.
    char* made = ::mkdtemp(pattern.data());
    path_ = std::string(made ? made : pattern.c_str()) + "/";
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void UseProgramWords(Messages& messages) {
    // A function-local static, so the language file is read only on the first call.
    static const std::optional<IniFile> words = [] {
        Messages loaded;
        LoadLanguageFile(loaded);
        return loaded.words;
    }();
    messages.words = words;
}

const Messages& ProgramWords() {
    static const Messages words = [] {
        Messages m;
        UseProgramWords(m);
        return m;
    }();
    return words;
}

TestSession::TestSession() {
    UseProgramWords(messages);
}

}  // namespace pixadra::testing
