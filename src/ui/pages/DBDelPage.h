#pragma once
// Editing a database: its tiles one line each, the chosen tile's facts and preview, exporting and
// deleting tiles, and deleting the whole database. Deleted tiles leave the index only when
// "Weiter" rewrites it; "Zurück" drops them after asking.
#include <memory>
#include <string>

#include "pages/WizardPage.h"

namespace Ui {
class DBDelPage;
}

namespace pixadra {

class DBDelPage : public WizardPage {
    Q_OBJECT

  public:
    explicit DBDelPage(QWidget* parent = nullptr);
    ~DBDelPage() override;
    // The database to edit comes from the wizard's state (DatabaseChoice::edited).

    // Loads the database and lists its tiles.
    void Enter() override;
    // Rewrites the index without the deleted tiles.
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The page's controls (ListBox_DataBase, Btn_DBDel_Del, Btn_DBDel_SavePicture,
    // Btn_DBDel_DelDatabase).
    void ShowFocusedTile();
    void DeleteSelectedTiles();
    void ExportFocusedTile();
    void DeleteWholeDataBase();

    // The loaded tiles one line each: number and source, or the mark of a deleted tile.
    void LoadDataBaseToListBox();
    // The chosen tile's resolution, file name and source, each shortened to its label's width
    // (the whole value in the tooltip); empty values clear them.
    void ShowTileFacts(const QString& resolution, const QString& fileName, const QString& source);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string EditedDataBasePath() const;

    std::unique_ptr<Ui::DBDelPage> ui_;
    int unsavedDeletions_ = 0;  // tiles deleted since the database was loaded or saved
};

}  // namespace pixadra
