#pragma once
// Where the new tiles come from: a folder of pictures or a movie.
#include <memory>

#include "pages/WizardPage.h"

namespace Ui {
class ChooseSourcePage;
}

namespace pixadra {

class ChooseSourcePage : public WizardPage {
    Q_OBJECT

  public:
    explicit ChooseSourcePage(QWidget* parent = nullptr);
    ~ChooseSourcePage() override;

    // Keeps the page's choice in the wizard's state (PictureSource) from now on.
    void Attach(Wizard& wizard);

    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    bool FromFolder() const;
    bool FromMovie() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::unique_ptr<Ui::ChooseSourcePage> ui_;
};

}  // namespace pixadra
