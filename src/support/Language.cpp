/*
 * Finds, loads and reads the language file. FindLanguageFile picks the first existing path among
 * the ProgramDataCandidates, and LoadLanguageFileFrom stores the parsed IniFile in
 * Messages::words. LookUpLanguageWord and GetLanguageWord read from those words, and
 * FormatLanguageWord fills their "%s" placeholders. While words is empty, every lookup yields
 * kMissingWord.
 */
#include "support/Language.h"

#include <filesystem>

#include "support/Dialogs.h"
#include "support/SystemInfo.h"
#include "support/Text.h"
namespace pixadra {
namespace {

// The search resumes after the inserted text, so a replacement that itself contains `what` is not
// replaced again; "a#13#10b" becomes "a\r\nb".
std::string ReplaceAll(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t pos = text.find(what); pos != std::string::npos;
         pos = text.find(what, pos + with.size())) {
        text.replace(pos, what.size(), with);
    }
    return text;
}

}  // namespace

std::vector<std::string> LanguageFileCandidates(const std::string& executableFolder) {
    return ProgramDataCandidates(executableFolder, "Default.lang");
}

std::string FindLanguageFile(const std::string& executableFolder) {
    const std::vector<std::string> candidates = LanguageFileCandidates(executableFolder);
    for (const std::string& candidate : candidates) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    // When no candidate exists, the first one is still returned, so callers always have a path to
    // load or to name in an error. front() has an element because ProgramDataCandidates returns
    // two paths.
    return candidates.front();
}

std::string LanguageFilePath() {
    return FindLanguageFile(ExecutableFolder());
}

bool LoadLanguageFileFrom(Messages& messages, const std::string& path) {
    std::optional<IniFile> ini = IniFile::Load(path);
    // A failed read leaves any previously loaded words in place.
    if (!ini) return false;
    messages.words = std::move(ini);
    return true;
}

bool LoadLanguageFile(Messages& messages) {
    return LoadLanguageFileFrom(messages, LanguageFilePath());
}

void FreeLanguageFile(Messages& messages) {
    messages.words.reset();
}

std::string FatalLanguageFileMessage(const std::string& path) {
    return FatalLanguageFileMessage(std::vector<std::string>{path});
}

std::string FatalLanguageFileMessage(const std::vector<std::string>& paths) {
    std::string places;
    // {"/a/Default.lang", "/b/Default.lang"} gives "\"/a/Default.lang\" or \"/b/Default.lang\"".
    for (const std::string& path : paths) places += (places.empty() ? "\"" : " or \"") + path + "\"";
    return "Fatal Error - LanguageFile " + places + " not found. Exiting program.";
}

std::string FatalLanguageFileMessage() {
    return FatalLanguageFileMessage(LanguageFileCandidates(ExecutableFolder()));
}

std::string LookUpLanguageWord(const Messages& messages, const std::string& section, const std::string& key) {
    std::optional<std::string> value;
    if (messages.words) value = messages.words->Value(section, key);
    // Replacement runs before trimming, so a CR LF at either end of a word is trimmed away as
    // control characters. A missing word passes through both steps unchanged as kMissingWord.
    return TrimBlanksAndControls(ReplaceAll(value.value_or(kMissingWord), "#13#10", "\r\n"));
}

std::string GetLanguageWord(const Messages& messages, const std::string& section, const std::string& key) {
    std::string word = LookUpLanguageWord(messages, section, key);
    if (word == kMissingWord) ComplainAboutMissingWord(messages, section, key);
    return word;
}

std::string FormatPattern(const std::string& pattern, const std::vector<std::string>& args) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Each "%s" takes the next argument, and surplus placeholders become empty. A "%" not
        // followed by "s" is copied, so FormatPattern("%s of %s%", {"3"}) gives "3 of %".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
            if (next < args.size()) out += args[next];
            ++next;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

std::string FormatLanguageWord(const Messages& messages, const std::string& section, const std::string& key,
                               const std::vector<std::string>& args) {
    return FormatPattern(GetLanguageWord(messages, section, key), args);
}

}  // namespace pixadra
