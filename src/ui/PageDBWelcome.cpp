// The database page: choosing to add to a database or to edit one, and the database lists
// that every page showing databases shares.
#include <QListWidget>

#include "TPixadra_Main.h"
#include "WindowScopes.h"
#include "WizardControls.h"
#include "engine/database/DatabaseList.h"
namespace pixadra {
namespace {

QStringList ValidDataBases(const std::string& folder) {
    std::vector<std::string> valid;
    ListDataBases(folder, &valid, nullptr);
    QStringList names;
    for (const auto& name : valid) names << QString::fromStdString(name);
    return names;
}

}  // namespace

void TPixadra_Main::RefreshDataBaseLists() {
    // Each list reads the folder for itself, so all three show the folder as it is now.
    for (QComboBox* combo : {ui_->Combo_Existing_Add, ui_->Combo_Existing_Del}) {
        combo->clear();
        combo->addItems(ValidDataBases(databaseFolder_));
        if (combo->count() > 0) combo->setCurrentIndex(0);
    }
    // A database still listed keeps its check mark, so going back and forth through the pages
    // renders from the same databases; a database of another folder is another database.
    QListWidget* list = ui_->ListBox_DB;
    QStringList checked;
    if (listedFolder_ == databaseFolder_) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->text();
        }
    }
    list->clear();
    listedFolder_ = databaseFolder_;
    for (const QString& name : ValidDataBases(databaseFolder_)) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

std::string TPixadra_Main::TargetDataBasePath() const {
    if (ui_->Radio_DBWelcome_Existing->isChecked()) {
        return databaseFolder_ + ui_->Combo_Existing_Add->currentText().toStdString();
    }
    return databaseFolder_ + CleanDataBaseName(ui_->Edit_NewDB->text().toStdString());
}

// The choice controls' handlers: the page itself knows how its controls follow each other.
void TPixadra_Main::CheckBox_DBWelcome_SearchDataBaseClick() {
    ui_->Layer_DBWelcome->AddingClicked();
}
void TPixadra_Main::CheckBox_DBWelcome_DelDataBaseClick() {
    ui_->Layer_DBWelcome->EditingClicked();
}
void TPixadra_Main::Combo_Existing_AddClick() {
    ui_->Layer_DBWelcome->ExistingListClicked();
}
void TPixadra_Main::Edit_NewDBClick() {
    ui_->Layer_DBWelcome->NewNameClicked();
}
void TPixadra_Main::Radio_DBWelcome_ExistingClick() {
    ui_->Layer_DBWelcome->ExistingClicked();
}
void TPixadra_Main::Radio_DBWelcome_NewClick() {
    ui_->Layer_DBWelcome->NewClicked();
}

}  // namespace pixadra
