#pragma once
// The database page: add pictures to an existing or a new database, or edit a database, and the
// folder that holds all databases. Its choices decide where "Weiter" leads and which database the
// adding, the movie and the edit page work on.
#include <memory>
#include <string>

#include "pages/WizardPage.h"

class QComboBox;
class QLineEdit;

namespace Ui {
class DBWelcomePage;
}

namespace pixadra {

class DBAddPage;

class DBWelcomePage : public WizardPage {
    Q_OBJECT

  public:
    explicit DBWelcomePage(QWidget* parent = nullptr);
    ~DBWelcomePage() override;
    // The adding page, whose synchronising is offered only for a database that exists.
    void Attach(Wizard& wizard, DBAddPage& adding);
    // Where the page's own words come from (the name proposed for a first database); attaching
    // hands over the session's.
    void UseMessages(const Messages& messages) { words_ = &messages; }

    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The choice controls follow what the user chose: adding pictures (to an existing or a
    // new database) or editing a database; the two exclude each other.
    void AddingClicked();
    void EditingClicked();
    void ExistingListClicked();
    void NewNameClicked();
    void ExistingClicked();
    void NewClicked();
    // The folder of all databases, chosen in a folder dialog ("Btn_ChooseSource_DBDir").
    void ChooseDataBaseFolder();

    bool Adding() const;
    bool Editing() const;
    // Adding goes to a database that exists (not a new one).
    bool AddsToExisting() const;
    // Where new pictures go: the database folder and the chosen database, or the new one's
    // cleaned name. Read afresh at each use.
    std::string TargetDataBasePath() const;
    // The database chosen for editing.
    std::string EditedDataBaseName() const;
    // Pictures go to this existing database from now on (its name was given as a new one, or a
    // stopped run made the new one), with synchronising offered and ticked.
    void AddToExisting(const std::string& name);

    // Both lists of the page anew from the folder, each showing its first database.
    void ListDataBases(const std::string& folder);
    // The database folder as the settings settled it.
    void ShowDataBaseFolder(const std::string& folder);
    // The field that shows the database folder; the settings store its text.
    QLineEdit& DataBaseFolderField() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A name given for a new database that one of the folder already has: an existing one is
    // taken as such when the user agrees; one that cannot take tiles is refused. False to stay.
    bool TakeNameOfExisting(const std::string& name);
    // The name behind a list's chosen entry; empty when the list is empty.
    static std::string SelectedName(const QComboBox& combo);

    std::unique_ptr<Ui::DBWelcomePage> ui_;
    DBAddPage* adding_ = nullptr;
    const Messages* words_ = nullptr;
    std::string listedFolder_;  // the folder whose databases the lists show
};

}  // namespace pixadra
