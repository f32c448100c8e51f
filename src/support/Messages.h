#pragma once
// How a session speaks to its user: the language file's words, the title that dialog titles
// end in, the presenter that shows dialogs and the user's decimal separator. Language.h looks
// words up in it and Dialogs.h shows them through it.
#include <optional>
#include <string>

#include "support/IniFile.h"
#include "support/Locale.h"

namespace pixadra {

class DialogPresenter;

// "Pixadra" and the version: the title until a front end sets its own.
std::string DefaultApplicationTitle();

struct Messages {
    std::optional<IniFile> words;          // the language file; without it every word is missing
    DialogPresenter* presenter = nullptr;  // null: dialogs answer closeResult, texts go to stderr
    std::string applicationTitle = DefaultApplicationTitle();
    std::string decimalSeparator = EnvironmentDecimalSeparator();  // "," or "." ...
};

}  // namespace pixadra
