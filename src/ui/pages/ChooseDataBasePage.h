#pragma once
// The databases whose tiles the mosaic may use, ticked in a list.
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
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The list anew from the folder. A database still listed keeps its tick, so going back and
    // forth through the pages renders from the same databases; a database of another folder is
    // another database.
    void ListDataBases(const std::string& folder);
    // Highlights the first database (no tick), as the page shows after the file page.
    void HighlightFirst();
    // The ticked databases, from top to bottom.
    std::vector<std::string> CheckedDataBases() const;

  private:
    std::unique_ptr<Ui::ChooseDataBasePage> ui_;
    std::string listedFolder_;  // the folder whose databases the list shows
};

}  // namespace pixadra
