#pragma once
// The empty page shown while the window starts; "Weiter" leads to the welcome page.
#include "pages/WizardPage.h"

namespace pixadra {

class BlankPage : public WizardPage {
    Q_OBJECT

  public:
    explicit BlankPage(QWidget* parent = nullptr);

    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;
};

}  // namespace pixadra
