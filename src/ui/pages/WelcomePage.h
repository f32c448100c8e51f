#pragma once
// The first page: the greeting and its picture. It is the start of every walk, so "Zurück" is
// off while it shows.
#include <memory>

#include "pages/WizardPage.h"

namespace Ui {
class WelcomePage;
}

namespace pixadra {

class WelcomePage : public WizardPage {
    Q_OBJECT

  public:
    explicit WelcomePage(QWidget* parent = nullptr);
    ~WelcomePage() override;

    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

  private:
    std::unique_ptr<Ui::WelcomePage> ui_;
};

}  // namespace pixadra
