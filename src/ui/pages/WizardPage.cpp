/*
 * Gives each page helpers reached through the attached wizard: its engine session, then that
 * session's messages, which Word and Inform use for language-file text and an OK information
 * dialog.
 */
#include "pages/WizardPage.h"

#include <cassert>

#include "engine/session/Session.h"
#include "support/Dialogs.h"
#include "support/Language.h"

namespace pixadra {

WizardPage::WizardPage(QWidget* parent) : QWidget(parent) {}

Wizard& WizardPage::wizard() const {
    // Attach must come first; until then wizard_ is null and every helper below fails here.
    assert(wizard_ && "a page works only once the window has attached it");
    return *wizard_;
}

Session& WizardPage::session() const {
    return wizard().EngineSession();
}

const Messages& WizardPage::messages() const {
    return session().messages;
}

QString WizardPage::Word(const char* section, const char* key) const {
    return QString::fromStdString(GetLanguageWord(messages(), section, key));
}

void WizardPage::Inform(const char* key) const {
    ShowLanguageDialog(messages(), MessageText(key), DialogKind::Information, DialogButtons::Ok);
}

}  // namespace pixadra
