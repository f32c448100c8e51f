#pragma once
// The databases whose tiles the mosaic may use, ticked in a list; the ticked ones are kept in the
// wizard's state.
#include <memory>
#include <string>
#include <vector>

#include "pages/WizardPage.h"

namespace Ui {
class ChooseDataBasePage;
}

namespace pixadra {

class ChooseDataBasePage : public WizardPage {
    Q_OBJECT

  public:
    explicit ChooseDataBasePage(QWidget* parent = nullptr);
    ~ChooseDataBasePage() override;
    // Every tick and every new listing reaches the wizard's state from now on.
    void Attach(Wizard& wizard);

    // After the file page, the first database is highlighted (no tick).
    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The list anew from the folder. A database still listed keeps its tick, so going back and
    // forth through the pages renders from the same databases; a database of another folder is
    // another database.
    void ListDataBases(const std::string& folder);

  private:
    // The ticked databases, from top to bottom.
    std::vector<std::string> CheckedDataBases() const;
    void KeepChecked();

    std::unique_ptr<Ui::ChooseDataBasePage> ui_;
    std::string listedFolder_;  // the folder whose databases the list shows
};

}  // namespace pixadra
