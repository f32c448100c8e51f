/*
 * Builds dialog requests from language words and hands them to the session's presenter, or writes
 * them to stderr when there is none. ShowDialog and DialogWord call each other: every caption is
 * looked up, and a missing one is reported in a dialog of its own. The `complaining` flag keeps
 * that nesting to one level by sending a complaint's own missing words to plain messages. The
 * public functions differ only in the text they format and in which kind, buttons and Enter result
 * they pass.
 */
#include "support/Dialogs.h"

#include <iostream>
#include <utility>

#include "support/Language.h"

namespace pixadra {
namespace {

// Custom gets no key, so its request keeps an empty title.
const char* KindTitleKey(DialogKind kind) {
    switch (kind) {
        case DialogKind::Warning:
            return "dlg_warning";
        case DialogKind::Error:
            return "dlg_error";
        case DialogKind::Information:
            return "dlg_information";
        case DialogKind::Confirmation:
            return "dlg_confirmation";
        case DialogKind::Custom:
            break;
    }
    return nullptr;
}

// Whether the set holds the button: a set's code is the sum of its buttons' codes, and the
// sets of one button (Yes, No, Ok, Cancel) are those buttons.
bool Has(DialogButtons set, DialogButtons button) {
    // E.g. YesNoCancel (11) & No (2) is 2, so No is held; OkCancel (12) & Yes (1) is 0.
    return (static_cast<int>(set) & static_cast<int>(button)) != 0;
}

std::string MissingWordText(const std::string& section, const std::string& key) {
    return "Language word for \"" + section + "\",\"" + key + "\" not found !";
}

// Declared ahead because DialogWord calls it; the default for enterResult lives only here.
ModalResult ShowDialog(const Messages& messages, const std::string& text, const LanguageText& source,
                       DialogKind kind, DialogButtons buttons, bool complaining,
                       ModalResult enterResult = ModalResult::None);

// A word of the dialog itself. A missing one is complained about by a dialog of its own, unless
// this dialog is such a complaint: then by a plain message.
std::string DialogWord(const Messages& messages, const std::string& key, bool complaining) {
    std::string word = LookUpLanguageWord(messages, "Const", key);
    if (word != kMissingWord) return word;
    // A complaint dialog runs with complaining true, so its own missing words become plain
    // messages and never start another dialog.
    if (complaining) {
        ShowPlainMessage(messages, MissingWordText("Const", key));
    } else {
        ShowDialog(messages, MissingWordText("Const", key), {}, DialogKind::Error, DialogButtons::Ok, true);
    }
    // The marker itself becomes the caption or title word.
    return word;
}

// `enterResult` None: Enter presses OK, else Yes.
ModalResult ShowDialog(const Messages& messages, const std::string& text, const LanguageText& source,
                       DialogKind kind, DialogButtons buttons, bool complaining, ModalResult enterResult) {
    // All four captions are looked up every time, as the words may be missing.
    const std::string ok = DialogWord(messages, "OK", complaining);
    const std::string yes = DialogWord(messages, "Yes", complaining);
    const std::string no = DialogWord(messages, "No", complaining);
    const std::string cancel = DialogWord(messages, "Cancel", complaining);
    // Captions are looked up first, so missing words are reported even when an unknown set then
    // shows nothing.
    switch (buttons) {
        case DialogButtons::Ok:
        case DialogButtons::Cancel:
        case DialogButtons::Yes:
        case DialogButtons::No:
        case DialogButtons::OkCancel:
        case DialogButtons::YesNo:
        case DialogButtons::YesCancel:
        case DialogButtons::YesNoCancel:
            break;
        default:
            return ModalResult::None;
    }
    DialogRequest request;
    request.text = text;
    request.source = source;
    request.kind = kind;
    if (const char* key = KindTitleKey(kind)) {
        request.title = DialogWord(messages, key, complaining) + " - " + messages.applicationTitle;
    }
    if (Has(buttons, DialogButtons::Yes)) request.buttons.push_back({yes, ModalResult::Yes});
    if (Has(buttons, DialogButtons::No)) request.buttons.push_back({no, ModalResult::No});
    if (Has(buttons, DialogButtons::Ok)) request.buttons.push_back({ok, ModalResult::Ok});
    if (Has(buttons, DialogButtons::Cancel)) request.buttons.push_back({cancel, ModalResult::Cancel});
    // E.g. YesNoCancel with no explicit result: no OK, so Enter presses Yes; Escape below presses
    // Cancel.
    request.enterResult = enterResult != ModalResult::None   ? enterResult
                          : Has(buttons, DialogButtons::Ok)  ? ModalResult::Ok
                          : Has(buttons, DialogButtons::Yes) ? ModalResult::Yes
                                                             : ModalResult::None;
    request.escapeResult = Has(buttons, DialogButtons::Cancel) ? ModalResult::Cancel
                           : Has(buttons, DialogButtons::No)   ? ModalResult::No
                           : Has(buttons, DialogButtons::Ok)   ? ModalResult::Ok
                                                               : ModalResult::None;
    // Cancel even for sets without a Cancel button, so closing a Yes/No question answers Cancel.
    request.closeResult = ModalResult::Cancel;
    if (!messages.presenter) {
        std::cerr << request.title << ": " << text << "\n";
        // Without a presenter every dialog answers Cancel, the close result.
        return request.closeResult;
    }
    return messages.presenter->Present(request);
}

}  // namespace

LanguageText MessageText(std::string key, std::vector<std::string> arguments) {
    return LanguageText{"Messages", std::move(key), std::move(arguments)};
}

ModalResult ShowLanguageDialog(const Messages& messages, const std::string& text, DialogKind kind,
                               DialogButtons buttons) {
    return ShowDialog(messages, text, {}, kind, buttons, false);
}

ModalResult ShowLanguageDialog(const Messages& messages, const LanguageText& message, DialogKind kind,
                               DialogButtons buttons, const std::string& postscript) {
    std::string text = FormatLanguageWord(messages, message.section, message.key, message.arguments);
    // The postscript becomes a paragraph of its own after a blank line.
    if (!postscript.empty()) text += "\r\n\r\n" + postscript;
    return ShowDialog(messages, text, message, kind, buttons, false);
}

ModalResult AskBeforeDestroying(const Messages& messages, const LanguageText& message) {
    const std::string text = FormatLanguageWord(messages, message.section, message.key, message.arguments);
    // Passing No as the Enter result makes Enter keep things as they are instead of pressing Yes.
    return ShowDialog(messages, text, message, DialogKind::Confirmation, DialogButtons::YesNo, false,
                      ModalResult::No);
}

ModalResult AskBeforeContinuing(const Messages& messages, const LanguageText& message,
                                const std::string& postscript) {
    std::string text = FormatLanguageWord(messages, message.section, message.key, message.arguments);
    if (!postscript.empty()) text += "\r\n\r\n" + postscript;
    return ShowDialog(messages, text, message, DialogKind::Warning, DialogButtons::YesNo, false,
                      ModalResult::No);
}

void ShowPlainMessage(const Messages& messages, const std::string& text) {
    if (messages.presenter) {
        messages.presenter->PresentPlain(text);
    } else {
        std::cerr << text << "\n";
    }
}

void ComplainAboutMissingWord(const Messages& messages, const std::string& section, const std::string& key) {
    // Shown as already complaining, so a missing caption here becomes a plain message.
    ShowDialog(messages, MissingWordText(section, key), {}, DialogKind::Error, DialogButtons::Ok, true);
}

}  // namespace pixadra
