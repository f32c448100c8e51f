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

class DBWelcomePage : public WizardPage {
    Q_OBJECT

  public:
    explicit DBWelcomePage(QWidget* parent = nullptr);
    ~DBWelcomePage() override;
    // Keeps the page's choice in the wizard's state (DatabaseChoice) from now on.
    void Attach(Wizard& wizard);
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
    bool Adding() const;
    bool Editing() const;
    bool AddsToExisting() const;
    // The choice as the controls show it, into the wizard's state; run at every change of them.
    void KeepChoice();
    // A name given for a new database that one of the folder already has: an existing one is
    // taken as such when the user agrees; one that cannot take tiles is refused. False to stay.
    bool TakeNameOfExisting(const std::string& name);
    // The name behind a list's chosen entry; empty when the list is empty.
    static std::string SelectedName(const QComboBox& combo);

    std::unique_ptr<Ui::DBWelcomePage> ui_;
    const Messages* words_ = nullptr;
    std::string listedFolder_;  // the folder whose databases the lists show
};

}  // namespace pixadra
