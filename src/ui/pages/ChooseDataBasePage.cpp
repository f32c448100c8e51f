#include "pages/ChooseDataBasePage.h"

#include "DataBaseNames.h"
#include "PreviewView.h"
#include "pages/FilePage.h"
#include "ui_ChooseDataBasePage.h"

namespace pixadra {

ChooseDataBasePage::ChooseDataBasePage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::ChooseDataBasePage>()) {
    ui_->setupUi(this);
}

ChooseDataBasePage::~ChooseDataBasePage() = default;

void ChooseDataBasePage::Attach(Wizard& wizard, FilePage& files) {
    WizardPage::Attach(wizard);
    files_ = &files;
}

std::optional<PageId> ChooseDataBasePage::Next() {
    if (CheckedDataBases().empty()) {
        Inform("NoDataBaseChoosen");
        return std::nullopt;
    }
    return PageId::Options;
}

std::optional<PageId> ChooseDataBasePage::Back() {
    wizard().Preview().Clear();
    files_->ForgetFiles();
    return PageId::File;
}

void ChooseDataBasePage::ListDataBases(const std::string& folder) {
    QListWidget* list = ui_->ListBox_DB;
    QStringList checked;
    if (listedFolder_ == folder) {
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked) checked << list->item(i)->text();
        }
    }
    list->clear();
    listedFolder_ = folder;
    for (const QString& name : ValidDataBaseNames(folder)) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(checked.contains(name) ? Qt::Checked : Qt::Unchecked);
    }
}

void ChooseDataBasePage::HighlightFirst() {
    if (ui_->ListBox_DB->count() > 0) ui_->ListBox_DB->setCurrentRow(0);
}

std::vector<std::string> ChooseDataBasePage::CheckedDataBases() const {
    std::vector<std::string> names;
    for (int i = 0; i < ui_->ListBox_DB->count(); ++i) {
        const QListWidgetItem* item = ui_->ListBox_DB->item(i);
        if (item->checkState() == Qt::Checked) names.push_back(item->text().toStdString());
    }
    return names;
}

}  // namespace pixadra
