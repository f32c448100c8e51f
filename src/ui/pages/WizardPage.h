#pragma once
// A page of the wizard: one panel "Layer_..." with its controls and what it does. The window asks
// the current page what "Weiter" and "Zurück" do, and has the page that follows prepare itself
// before it is shown, much as a Qt wizard page has validatePage, cleanupPage and initializePage.
#include <QString>
#include <QWidget>
#include <optional>

#include "pages/PageId.h"
#include "pages/Wizard.h"

namespace pixadra {

struct Messages;

class WizardPage : public QWidget {
    Q_OBJECT

  public:
    explicit WizardPage(QWidget* parent = nullptr);

    // Gives the page the wizard it works in; the window calls this once, before the first page
    // shows. A page holds no other page: it reads their choices from the wizard's state, and
    // pages whose choices others read hide this with their own Attach, which starts keeping them
    // there.
    void Attach(Wizard& wizard) { wizard_ = &wizard; }

    // Makes the page ready to be shown, whichever way it is reached. It runs before the page
    // appears, so an error leaves the wizard on the page it was on.
    virtual void Enter() {}
    // "Weiter" on this page: checks the page and does its work. The page to show next, or nullopt
    // to stay (after a message that says why, or when the work was cancelled or declined).
    virtual std::optional<PageId> Next() = 0;
    // "Zurück" on this page: gives up what the page had prepared. The page to go back to
    // (PageBefore), or nullopt where there is none or the page stays.
    virtual std::optional<PageId> Back() = 0;
    // Escape that no control took and no long work's "Abbrechen" answered; true when the page
    // acted on it.
    virtual bool EscapePressed() { return false; }

  protected:
    Wizard& wizard() const;
    Session& session() const;
    const Messages& messages() const;
    // The word of the language file as Qt text.
    QString Word(const char* section, const char* key) const;
    // The navigation's messages: information with OK; the page stays.
    void Inform(const char* key) const;

  private:
    Wizard* wizard_ = nullptr;
};

}  // namespace pixadra
