#pragma once
// Adding pictures from a folder: the folder, its options and the resolution the pictures are
// stored at, which the wizard's state keeps for the movie page too. "Weiter" adds them to the
// database chosen on the database page.
#include <memory>
#include <string>

#include "pages/WizardPage.h"

class QCheckBox;
class QLineEdit;
class QSlider;

namespace Ui {
class DBAddPage;
}

namespace pixadra {

class DBAddPage : public WizardPage {
    Q_OBJECT

  public:
    explicit DBAddPage(QWidget* parent = nullptr);
    ~DBAddPage() override;
    // The database the pictures go to comes from the wizard's state (DatabaseChoice); a new one
    // that a stopped run made is handed to the database page through the wizard. The slider's
    // value reaches the state from now on (WizardState::addingResolution).
    void Attach(Wizard& wizard);

    void Enter() override;
    // Adds the pictures; says what became of them here and in the progress label.
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The folder to search, chosen in a folder dialog ("dBitBtn3").
    void ChooseSearchFolder();
    // Synchronising is offered only when pictures go to a database that exists, and ticked for
    // one that was adopted (Wizard::DatabaseChoiceChanged).
    void FollowDatabaseChoice(bool adopted);
    // The resolution's figure beside its slider (TrackBar_DBResolution).
    void ShowResolution();
    // The slider follows the database chosen: an existing one's resolution is fixed, so the
    // slider shows it and cannot be moved; a new one takes the user's (Wizard::FollowAddingTarget).
    void FollowTarget();
    // The user's own resolution, which the settings keep (not an existing database's).
    int ChosenResolution() const;

    // The controls whose values the settings keep.
    QLineEdit& SearchFolderField() const;
    QCheckBox& RecursiveBox() const;
    QCheckBox& SyncBox() const;
    QCheckBox& PreviewBox() const;
    // JPEG pictures decoded at a reduced scale before they are shrunk (AddingOptions::quickDecode).
    QCheckBox& QuickDecodeBox() const;
    QSlider& ResolutionSlider() const;

  private:
    void KeepWhatWasStored(const std::string& database);
    void OfferSync(bool offered);

    std::unique_ptr<Ui::DBAddPage> ui_;
    bool resolutionFixed_ = false;  // the slider shows an existing database's resolution
    int chosenResolution_ = 300;    // the user's, kept meanwhile
};

}  // namespace pixadra
