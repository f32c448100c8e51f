#pragma once
// The language file "Default.lang" beside the executable (or, for an installed program, in
// ../share/pixadra/): an INI file whose sections and keys match without regard to case. Every
// text the program shows at run time is looked up here.
#include <string>
#include <vector>

#include "support/Messages.h"

namespace pixadra {

// Where Default.lang is looked for, in order: beside the executable in `executableFolder`
// (ending in "/"), then in the installed data folder ../share/pixadra/ relative to it.
std::vector<std::string> LanguageFileCandidates(const std::string& executableFolder);
// The first candidate that exists; the first candidate when none does.
std::string FindLanguageFile(const std::string& executableFolder);
// FindLanguageFile for the running executable.
std::string LanguageFilePath();

// Reads the language file into the session's words. False when it is missing (the caller
// stops the program with FatalLanguageFileMessage()); the words are then unchanged.
bool LoadLanguageFile(Messages& messages);
bool LoadLanguageFileFrom(Messages& messages, const std::string& path);
void FreeLanguageFile(Messages& messages);
// "Fatal Error - LanguageFile "<path>" not found. Exiting program."
std::string FatalLanguageFileMessage(const std::string& path);
// The same, naming every place looked at: "... "<first>" or "<second>" not found. ..."
std::string FatalLanguageFileMessage(const std::vector<std::string>& paths);
// The message for the running executable's candidates.
std::string FatalLanguageFileMessage();

// What a missing word reads as.
inline constexpr const char* kMissingWord = "#ERROR#";

// The word with "#13#10" turned into CR LF and blanks and control characters trimmed; on a
// missing word, complains through ShowLanguageDialog and returns kMissingWord.
std::string GetLanguageWord(const Messages& messages, const std::string& section, const std::string& key);
// The same without the complaint.
std::string LookUpLanguageWord(const Messages& messages, const std::string& section, const std::string& key);

// Replaces each "%s" in order by the next argument.
std::string FormatPattern(const std::string& pattern, const std::vector<std::string>& args);
// GetLanguageWord followed by FormatPattern.
std::string FormatLanguageWord(const Messages& messages, const std::string& section, const std::string& key,
                               const std::vector<std::string>& args);

}  // namespace pixadra
