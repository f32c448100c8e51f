#include "support/Dialogs.h"

#include <iostream>

#include "support/ApplicationTitle.h"
#include "support/Language.h"

namespace pixadra {
namespace {
DialogPresenter* g_presenter = nullptr;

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
    return (static_cast<int>(set) & static_cast<int>(button)) != 0;
}
}  // namespace

void SetDialogPresenter(DialogPresenter* presenter) {
    g_presenter = presenter;
}
DialogPresenter* CurrentDialogPresenter() {
    return g_presenter;
}

ModalResult ShowLanguageDialog(const std::string& text, DialogKind kind, DialogButtons buttons) {
    // All four captions are looked up every time, as the words may be missing.
    const std::string ok = GetLanguageWord("Const", "OK");
    const std::string yes = GetLanguageWord("Const", "Yes");
    const std::string no = GetLanguageWord("Const", "No");
    const std::string cancel = GetLanguageWord("Const", "Cancel");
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
    request.kind = kind;
    if (const char* key = KindTitleKey(kind)) {
        request.title = GetLanguageWord("Const", key) + " - " + ApplicationTitle();
    }
    if (Has(buttons, DialogButtons::Yes)) request.buttons.push_back({yes, ModalResult::Yes});
    if (Has(buttons, DialogButtons::No)) request.buttons.push_back({no, ModalResult::No});
    if (Has(buttons, DialogButtons::Ok)) request.buttons.push_back({ok, ModalResult::Ok});
    if (Has(buttons, DialogButtons::Cancel)) request.buttons.push_back({cancel, ModalResult::Cancel});
    request.enterResult = Has(buttons, DialogButtons::Ok)    ? ModalResult::Ok
                          : Has(buttons, DialogButtons::Yes) ? ModalResult::Yes
                                                             : ModalResult::None;
    request.escapeResult = Has(buttons, DialogButtons::Cancel) ? ModalResult::Cancel
                           : Has(buttons, DialogButtons::No)   ? ModalResult::No
                           : Has(buttons, DialogButtons::Ok)   ? ModalResult::Ok
                                                               : ModalResult::None;
    request.closeResult = ModalResult::Cancel;
    if (!g_presenter) {
        std::cerr << request.title << ": " << text << "\n";
        return request.closeResult;
    }
    return g_presenter->Present(request);
}

void ShowPlainMessage(const std::string& text) {
    if (g_presenter) {
        g_presenter->PresentPlain(text);
    } else {
        std::cerr << text << "\n";
    }
}

}  // namespace pixadra
