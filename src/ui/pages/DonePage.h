#pragma once
// The last page: the mosaic is saved; the page names it and opens it or its folder. "Weiter"
// becomes "Beenden" and closes the window; "Zurück" starts over on the welcome page.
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
    // The last render's likeness figures in one line, when it measured them.
    void ShowLikeness();
    // Opens the file or folder in the desktop's program for it.
    void Open(const std::string& path);

    std::unique_ptr<Ui::DonePage> ui_;
    std::string mosaic_;  // the mosaic the page names
};

}  // namespace pixadra
