#pragma once
// The picture to rebuild, the mosaic file to write and whether its sources table is wanted, all
// kept in the wizard's state. "Zurück" leads to where the database page's choices came from.
#include <memory>
#include <string>

#include "pages/WizardPage.h"

class QCheckBox;
class QLabel;

namespace Ui {
class FilePage;
}

namespace pixadra {

class FilePage : public WizardPage {
    Q_OBJECT

  public:
    explicit FilePage(QWidget* parent = nullptr);
    ~FilePage() override;
    // The sources table's check box keeps its state in the wizard's state from now on.
    void Attach(Wizard& wizard);

    // Shows the chosen picture again in the preview.
    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The picture and the mosaic file, chosen in file dialogs (Btn_File_Open, Btn_File_Save).
    void ChoosePicture();
    void ChooseMosaic();

    // The check box whose state the settings keep.
    QCheckBox& SourcesTableBox() const;

  private:
    // Whether the chosen name may be written: yes when no mosaic stands there, else the user's
    // answer to whether to replace it.
    bool ReplacingAgreed(const std::string& chosen) const;
    QString NoneCaption() const;
    void ShowPath(QLabel& label, const std::string& path);
    void ShowNone(QLabel& label);

    std::unique_ptr<Ui::FilePage> ui_;
};

}  // namespace pixadra
