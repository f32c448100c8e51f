#include "pages/DBWelcomePage.h"

#include <QKeyEvent>
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "Artwork.h"
#include "DataBaseNames.h"
#include "engine/database/DatabaseList.h"
#include "engine/session/Session.h"
#include "pages/PageOrder.h"
#include "support/Dialogs.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "ui_DBWelcomePage.h"

namespace pixadra {
namespace {

// Focus and open a list; nothing happens for a disabled one.
void FocusAndOpen(QComboBox* combo) {
    if (!combo->isEnabled()) return;
    combo->setFocus();
    combo->showPopup();
}

}  // namespace

DBWelcomePage::DBWelcomePage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::DBWelcomePage>()) {
    ui_->setupUi(this);
    ui_->Btn_ChooseSource_DBDir->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));

    connect(ui_->CheckBox_DBWelcome_SearchDataBase, &QCheckBox::clicked, this, [this] { AddingClicked(); });
    connect(ui_->CheckBox_DBWelcome_DelDataBase, &QCheckBox::clicked, this, [this] { EditingClicked(); });
    connect(ui_->Combo_Existing_Add, &QComboBox::activated, this, [this] { ExistingListClicked(); });
    connect(ui_->Radio_DBWelcome_Existing, &QRadioButton::clicked, this, [this] { ExistingClicked(); });
    connect(ui_->Radio_DBWelcome_New, &QRadioButton::clicked, this, [this] { NewClicked(); });
    connect(ui_->Btn_ChooseSource_DBDir, &QPushButton::clicked, this, [this] { ChooseDataBaseFolder(); });
    // Enter in the name and in the lists is "Weiter"; a click into the name chooses a new database.
    for (QWidget* w :
         std::initializer_list<QWidget*>{ui_->Edit_NewDB, ui_->Combo_Existing_Add, ui_->Combo_Existing_Del}) {
        w->installEventFilter(this);
    }
}

DBWelcomePage::~DBWelcomePage() = default;

void DBWelcomePage::Attach(Wizard& wizard) {
    WizardPage::Attach(wizard);
    UseMessages(wizard.EngineSession().messages);
    // Every change of a choice, by the user, the settings or the program, reaches the state.
    for (QAbstractButton* box : std::initializer_list<QAbstractButton*>{
             ui_->CheckBox_DBWelcome_SearchDataBase, ui_->CheckBox_DBWelcome_DelDataBase,
             ui_->Radio_DBWelcome_Existing, ui_->Radio_DBWelcome_New}) {
        connect(box, &QAbstractButton::toggled, this, [this] { KeepChoice(); });
    }
    for (QComboBox* combo : {ui_->Combo_Existing_Add, ui_->Combo_Existing_Del})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { KeepChoice(); });
    connect(ui_->Edit_NewDB, &QLineEdit::textChanged, this, [this] { KeepChoice(); });
    KeepChoice();
}

void DBWelcomePage::KeepChoice() {
    DatabaseChoice& choice = wizard().State().database;
    choice.adding = Adding();
    choice.editing = Editing();
    choice.intoExisting = AddsToExisting();
    choice.addTo = choice.intoExisting ? SelectedName(*ui_->Combo_Existing_Add)
                                       : CleanDataBaseName(ui_->Edit_NewDB->text().toStdString());
    choice.edited = SelectedName(*ui_->Combo_Existing_Del);
}

void DBWelcomePage::Enter() {
    wizard().RefreshDataBaseLists();
    wizard().BackButton().setEnabled(true);
}

std::optional<PageId> DBWelcomePage::Next() {
    std::optional<PageId> next;
    if (Adding()) {
        // Synchronising compares with what a database holds, so only an existing one offers it.
        const bool existing = AddsToExisting();
        wizard().DatabaseChoiceChanged(false);
        if (existing && SelectedName(*ui_->Combo_Existing_Add).empty()) {
            Inform("NoDataBaseChoosen");
            return std::nullopt;
        }
        if (!existing) {
            const std::string name = CleanDataBaseName(ui_->Edit_NewDB->text().toStdString());
            if (name.empty()) {
                Inform("NoDataBaseName");
                return std::nullopt;
            }
            if (!TakeNameOfExisting(name)) return std::nullopt;
        }
        next = PageId::ChooseSource;
    }
    if (Editing()) {
        if (SelectedName(*ui_->Combo_Existing_Del).empty()) {
            Inform("NoDataBaseChoosen");
            return std::nullopt;
        }
        next = PageId::DBDel;
    }
    if (!Adding() && !Editing()) next = PageId::File;
    return next;
}

std::optional<PageId> DBWelcomePage::Back() {
    return PageBefore(PageId::DBWelcome, wizard().State());
}

bool DBWelcomePage::TakeNameOfExisting(const std::string& name) {
    const std::string& folder = wizard().State().databaseFolder;
    std::vector<std::string> valid, old, damaged;
    pixadra::ListDataBases(folder, &valid, &old, &damaged);
    // Names compare byte for byte, as the file system tells them apart.
    const auto holds = [&name](const std::vector<std::string>& names) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Tiles appended to an index of another format would be lost to it and to us.
    if (holds(old) || holds(damaged)) {
        ShowLanguageDialog(messages(), MessageText("DataBaseNameTaken", {name}), DialogKind::Information,
                           DialogButtons::Ok);
        return false;
    }
    if (!holds(valid)) return true;
    // A "new" database that exists: asked, the pictures go to it, and those it holds are skipped
    // unless the user unticks synchronising, so nothing is stored twice without being asked for;
    // declined, the page stays for another name.
    if (ShowLanguageDialog(messages(), MessageText("DataBaseExists", {name}), DialogKind::Confirmation,
                           DialogButtons::YesNo) != ModalResult::Yes)
        return false;
    AddToExisting(name);
    return true;
}

void DBWelcomePage::AddToExisting(const std::string& name) {
    wizard().RefreshDataBaseLists();
    QComboBox* combo = ui_->Combo_Existing_Add;
    const int index = combo->findData(QString::fromStdString(name), kDataBaseNameRole);
    if (index < 0) return;
    combo->setCurrentIndex(index);
    ui_->Radio_DBWelcome_Existing->setEnabled(true);
    combo->setEnabled(true);
    ui_->Radio_DBWelcome_Existing->setChecked(true);
    wizard().DatabaseChoiceChanged(true);
}

void DBWelcomePage::AddingClicked() {
    const std::initializer_list<QWidget*> addingChoices = {
        ui_->Radio_DBWelcome_Existing, ui_->Combo_Existing_Add, ui_->Radio_DBWelcome_New, ui_->Edit_NewDB};
    if (ui_->CheckBox_DBWelcome_SearchDataBase->isChecked()) {
        ui_->CheckBox_DBWelcome_DelDataBase->setChecked(false);
        for (QWidget* w : addingChoices) w->setEnabled(true);
        ui_->Combo_Existing_Del->setEnabled(false);
        if (ui_->Combo_Existing_Add->count() > 0) {
            FocusAndOpen(ui_->Combo_Existing_Add);
        } else {
            // No database yet: the only choice is a new one, with a name proposed.
            ui_->Radio_DBWelcome_Existing->setEnabled(false);
            ui_->Combo_Existing_Add->setEnabled(false);
            ui_->Radio_DBWelcome_New->setChecked(true);
            if (words_)
                ui_->Edit_NewDB->setText(QString::fromStdString(GetLanguageWord(*words_, "Const", "New")));
            ui_->Edit_NewDB->setFocus();
        }
    } else {
        for (QWidget* w : addingChoices) w->setEnabled(false);
    }
}

void DBWelcomePage::EditingClicked() {
    if (ui_->CheckBox_DBWelcome_DelDataBase->isChecked()) {
        ui_->CheckBox_DBWelcome_SearchDataBase->setChecked(false);
        AddingClicked();
        // The list takes the keyboard, closed: its database shows, and a list that pops open over
        // the page would hide the very choice just ticked.
        ui_->Combo_Existing_Del->setEnabled(true);
        ui_->Combo_Existing_Del->setFocus();
    } else {
        ui_->Combo_Existing_Del->setEnabled(false);
    }
}

void DBWelcomePage::ExistingListClicked() {
    ui_->Radio_DBWelcome_Existing->setChecked(true);
}

void DBWelcomePage::NewNameClicked() {
    ui_->Radio_DBWelcome_New->setChecked(true);
}

void DBWelcomePage::ExistingClicked() {
    FocusAndOpen(ui_->Combo_Existing_Add);
}

void DBWelcomePage::NewClicked() {
    if (ui_->Edit_NewDB->isEnabled()) ui_->Edit_NewDB->setFocus();
}

void DBWelcomePage::ChooseDataBaseFolder() {
    wizard().RunHandler([this] {
        const auto chosen =
            wizard().Services().files->ChooseFolder(GetLanguageWord(messages(), "Const", "SearchDir"));
        ui_->Edit_ChooseSource_DBDir->setText(chosen ? QString::fromStdString(*chosen) : QString());
        if (!chosen) return;  // the database folder stays as it was
        wizard().State().databaseFolder = WithTrailingSlash(*chosen);
        wizard().SaveToRegistry();
        wizard().RefreshDataBaseLists();
    });
}

bool DBWelcomePage::Adding() const {
    return ui_->CheckBox_DBWelcome_SearchDataBase->isChecked();
}

bool DBWelcomePage::Editing() const {
    return ui_->CheckBox_DBWelcome_DelDataBase->isChecked();
}

bool DBWelcomePage::AddsToExisting() const {
    return ui_->Radio_DBWelcome_Existing->isChecked();
}

std::string DBWelcomePage::SelectedName(const QComboBox& combo) {
    return combo.currentData(kDataBaseNameRole).toString().toStdString();
}

void DBWelcomePage::ListDataBases(const std::string& folder) {
    // Each list reads the folder for itself, so both show the folder as it is now. A database
    // still there stays chosen (the one just edited or added to); otherwise the first is.
    for (QComboBox* combo : {ui_->Combo_Existing_Add, ui_->Combo_Existing_Del}) {
        const QString chosen =
            listedFolder_ == folder ? combo->currentData(kDataBaseNameRole).toString() : QString();
        combo->clear();
        for (const DataBaseEntry& entry : DataBaseEntries(folder, *words_))
            combo->addItem(entry.display, entry.name);
        const int index = chosen.isEmpty() ? -1 : combo->findData(chosen, kDataBaseNameRole);
        if (combo->count() > 0) combo->setCurrentIndex(std::max(index, 0));
    }
    listedFolder_ = folder;
}

void DBWelcomePage::ShowDataBaseFolder(const std::string& folder) {
    ui_->Edit_ChooseSource_DBDir->setText(QString::fromStdString(folder));
}

QLineEdit& DBWelcomePage::DataBaseFolderField() const {
    return *ui_->Edit_ChooseSource_DBDir;
}

bool DBWelcomePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            wizard().PressNext();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == ui_->Edit_NewDB) {
        NewNameClicked();
    }
    return WizardPage::eventFilter(watched, event);
}

}  // namespace pixadra
