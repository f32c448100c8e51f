#pragma once
// The last page: the mosaic is saved; the page shows it, names it and opens it or its folder,
// says how alike it came out, and leads back to the options to render again. "Weiter" becomes
// "Beenden" and closes the window; "Zurück" starts over on the welcome page.
#include <memory>
#include <string>

#include "pages/WizardPage.h"

namespace Ui {
class DonePage;
}

namespace pixadra {

class DonePage : public WizardPage {
    Q_OBJECT

  public:
    explicit DonePage(QWidget* parent = nullptr);
    ~DonePage() override;

    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

  private:
    // The last render's likeness, when it measured it.
    void ShowLikeness();
    // "Optionen ändern": the options page with everything kept, to change one and render again.
    void ChangeOptions();
    // "Weiter" as on every page but this one.
    void RestoreNextButton();
    // Opens the file or folder in the desktop's program for it.
    void Open(const std::string& path);

    std::unique_ptr<Ui::DonePage> ui_;
    std::string mosaic_;  // the mosaic the page names
};

}  // namespace pixadra
