/*
 * Lists a folder's databases as checkable items and copies the ticked names, top to bottom, into
 * the wizard state's mosaicDatabases after every tick and every relisting. Next stays on this page
 * while that list is empty. Attach must come before any listing, because KeepChecked writes
 * through the wizard.
 */
#include "pages/ChooseDataBasePage.h"

#include "DataBaseNames.h"
#include "pages/PageOrder.h"
#include "ui_ChooseDataBasePage.h"

namespace pixadra {

ChooseDataBasePage::ChooseDataBasePage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::ChooseDataBasePage>()) {
    ui_->setupUi(this);
}

ChooseDataBasePage::~ChooseDataBasePage() = default;

void ChooseDataBasePage::Attach(Wizard& wizard) {
    WizardPage::Attach(wizard);
    connect(ui_->ListBox_DB, &QListWidget::itemChanged, this, [this] { KeepChecked(); });
    // Brings the state in line with whatever the list already holds before any tick is made.
    KeepChecked();
}

void ChooseDataBasePage::Enter() {
    // Reached by "Weiter" from the page before it (still the current page while this one
    // prepares), not by "Zurück" from the options.
    const std::optional<PageId> before = PageBefore(PageId::ChooseDataBase, wizard().State());
    // PageBefore may give no page, and the count check keeps an empty list from getting a current
    // row.
    if (before && wizard().IsCurrent(*before) && ui_->ListBox_DB->count() > 0)
        ui_->ListBox_DB->setCurrentRow(0);
}

std::optional<PageId> ChooseDataBasePage::Next() {
    if (wizard().State().mosaicDatabases.empty()) {
        Inform("NoDataBaseChoosen");
        return std::nullopt;
    }
    return PageId::Options;
}

// The picture and the mosaic file stay chosen: going back to look at them must not cost them.
std::optional<PageId> ChooseDataBasePage::Back() {
    return PageBefore(PageId::ChooseDataBase, wizard().State());
}

void ChooseDataBasePage::ListDataBases(const std::string& folder) {
    QListWidget* list = ui_->ListBox_DB;
    QStringList checked;
    // Ticks are carried over only when the same folder is listed again; another folder starts with
    // nothing ticked. Example: with A and B ticked, relisting the same folder keeps A and B ticked
    // if they are still listed and drops any that have gone.
    if (listedFolder_ == folder) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                checked << list->item(i)->data(kDataBaseNameRole).toString();
        }
    }
    list->clear();
    listedFolder_ = folder;
    for (const DataBaseEntry& entry : DataBaseEntries(folder, messages())) {
        auto* item = new QListWidgetItem(entry.display, list);
        item->setData(kDataBaseNameRole, entry.name);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(entry.name) ? Qt::Checked : Qt::Unchecked);
    }
    // clear() and the new items set their check state without the itemChanged connection, so the
    // state is brought in line here.
    KeepChecked();
}

void ChooseDataBasePage::KeepChecked() {
    wizard().State().mosaicDatabases = CheckedDataBases();
}

std::vector<std::string> ChooseDataBasePage::CheckedDataBases() const {
    std::vector<std::string> names;
    for (int i = 0; i < ui_->ListBox_DB->count(); ++i) {
        const QListWidgetItem* item = ui_->ListBox_DB->item(i);
        if (item->checkState() == Qt::Checked)
            names.push_back(item->data(kDataBaseNameRole).toString().toStdString());
    }
    return names;
}

}  // namespace pixadra
