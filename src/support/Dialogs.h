#pragma once
// The engine's one way to show messages and ask questions. Front ends put a presenter in the
// session's Messages: the wizard shows a modal message box, the command line answers from its
// flags, tests script the answers.
#include <string>
#include <vector>

#include "support/Messages.h"

namespace pixadra {

// The numbers are part of the interface: callers and language files name dialog kinds and button
// sets by them, and a dialog's result is the number of the button pressed (OK 1, Cancel 2, Yes 6,
// No 7), which is what callers compare with.
enum class DialogKind : int { Warning = 0, Error = 1, Information = 2, Confirmation = 3, Custom = 4 };

// The eight button sets a dialog can have; each code is the sum of its buttons (Yes 1, No 2,
// OK 4, Cancel 8). Any other value shows nothing.
enum class DialogButtons : int {
    Yes = 1,
    No = 2,
    YesNo = 3,
    Ok = 4,
    Cancel = 8,
    YesCancel = 9,
    YesNoCancel = 11,
    OkCancel = 12,
};

// What a dialog answers: the pressed button, or None when nothing was shown.
enum class ModalResult : int { None = 0, Ok = 1, Cancel = 2, Yes = 6, No = 7 };

// The word of the language file that a dialog's text was made from: its section, its key and the
// arguments that replaced its "%s" in order. Front ends and tests tell messages apart by it
// without reading their wording.
struct LanguageText {
    std::string section;
    std::string key;
    std::vector<std::string> arguments;
};

// A word of section "Messages", where the texts of message dialogs stand.
LanguageText MessageText(std::string key, std::vector<std::string> arguments = {});

struct DialogChoice {
    std::string caption;
    ModalResult result = ModalResult::None;
};

// Everything a front end needs to show one dialog; built by ShowLanguageDialog.
struct DialogRequest {
    std::string text;
    LanguageText source;  // what `text` was made from; empty section and key for a text shown as given
    DialogKind kind = DialogKind::Information;
    std::string title;                             // empty for the custom kind: the front end's default title
    std::vector<DialogChoice> buttons;             // in their order on the dialog: Yes, No, OK, Cancel
    ModalResult enterResult = ModalResult::None;   // what Enter presses
    ModalResult escapeResult = ModalResult::None;  // what Escape presses
    ModalResult closeResult = ModalResult::Cancel;  // closing by the title bar
};

class DialogPresenter {
  public:
    virtual ~DialogPresenter() = default;
    // Shows the dialog modally and returns the pressed button's result.
    virtual ModalResult Present(const DialogRequest& request) = 0;
    // A plain message box with OK whose text is not looked up in the language file.
    virtual void PresentPlain(const std::string& text) = 0;
};

// Shows `text` with the kind's title and the set's captions from the language words through the
// messages' presenter; returns the modal result, or None without showing anything when
// `buttons` is not one of the eight sets. Without a presenter the dialog answers closeResult
// and its title and text go to stderr.
ModalResult ShowLanguageDialog(const Messages& messages, const std::string& text, DialogKind kind,
                               DialogButtons buttons);
// The same for a word of the language file: its text is the word formatted with the arguments (a
// missing word is complained about and reads "#ERROR#"), followed by `postscript` as a paragraph
// of its own when that is not empty; the request carries `message` beside the text.
ModalResult ShowLanguageDialog(const Messages& messages, const LanguageText& message, DialogKind kind,
                               DialogButtons buttons, const std::string& postscript = {});

// A question whose Yes destroys or drops something of the user's (a database, a file, unsaved
// deletions) or stores it twice: a confirmation with Yes and No of which No is the default, so
// Enter keeps things as they are.
ModalResult AskBeforeDestroying(const Messages& messages, const LanguageText& message);

// A warning that asks whether to go on with work the user may regret ("Trotzdem fortfahren?":
// a mosaic with cells left white, a render that may not fit in memory): Yes and No, of which No
// is the default, so Enter stops. `postscript` as in ShowLanguageDialog.
ModalResult AskBeforeContinuing(const Messages& messages, const LanguageText& message,
                                const std::string& postscript = {});

// A plain message with OK (used for "Old_Database", which is not looked up); to stderr without
// a presenter.
void ShowPlainMessage(const Messages& messages, const std::string& text);

// "Language word for "<section>","<key>" not found !" as an error dialog. The dialog needs
// words of "Const" itself; when one of those is missing too, that complaint is a plain message,
// so a missing caption does not ask again and again.
void ComplainAboutMissingWord(const Messages& messages, const std::string& section, const std::string& key);

}  // namespace pixadra
