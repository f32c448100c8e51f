#include "pages/DBAddPage.h"

#include <QLocale>

#include "ApplicationSetup.h"
#include "Artwork.h"
#include "PreviewView.h"
#include "engine/adding/AddPictures.h"
#include "engine/session/Session.h"
#include "pages/DBWelcomePage.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Rounding.h"
#include "support/Text.h"
#include "ui_DBAddPage.h"

namespace pixadra {

DBAddPage::DBAddPage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::DBAddPage>()) {
    ui_->setupUi(this);
    ui_->Label_DBResolution->setFont(WindowFont(11, true));
    ui_->dBitBtn3->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));
    connect(ui_->dBitBtn3, &QPushButton::clicked, this, [this] { ChooseSearchFolder(); });
    connect(ui_->TrackBar_DBResolution, &QSlider::valueChanged, this, [this] { ShowResolution(); });
}

DBAddPage::~DBAddPage() = default;

void DBAddPage::Attach(Wizard& wizard, const DBWelcomePage& choice) {
    WizardPage::Attach(wizard);
    choice_ = &choice;
}

std::optional<PageId> DBAddPage::Next() {
    Session& work = session();
    const std::string folder = ui_->Edit_DBSearchDir->text().toStdString();
    // An empty or missing folder adds nothing and moves on.
    if (!folder.empty() && FolderExists(folder)) {
        BusyScope busy(wizard());
        CancelButtonScope cancel(wizard());
        const long double s = ui_->TrackBar_DBResolution->value();
        AddPicturesToDatabase(
            work, folder, choice_->TargetDataBasePath(),
            {.recursive = ui_->CheckBox_DBAdd_Rekursive->isChecked(),
             .synchronise = choice_->AddsToExisting() && ui_->CheckBox_DBAdd_Sync->isChecked(),
             .preview = ui_->CheckBox_DBAdd_Preview->isChecked(),
             .previewImage = &wizard().Preview(),
             .targetArea = Trunc(s * s),
             .minArea = Trunc((s / 2) * (s / 2))},
            wizard().Gauge());
    }
    wizard().Preview().Clear();
    // The only place that clears the cancel flag: a cancelled run stays on this page.
    if (work.cancel) {
        work.cancel = false;
        return std::nullopt;
    }
    return PageId::File;
}

std::optional<PageId> DBAddPage::Back() {
    wizard().Preview().Clear();
    return PageId::DBWelcome;
}

void DBAddPage::ChooseSearchFolder() {
    wizard().RunHandler([this] {
        const auto chosen =
            wizard().Services().files->ChooseFolder(GetLanguageWord(messages(), "Const", "SearchDir"));
        ui_->Edit_DBSearchDir->setText(chosen ? QString::fromStdString(*chosen) : QString());
    });
}

void DBAddPage::OfferSync(bool offered) {
    ui_->CheckBox_DBAdd_Sync->setEnabled(offered);
}

void DBAddPage::ShowResolution() {
    const int64_t s = ui_->TrackBar_DBResolution->value();
    const long double megapixels = static_cast<long double>(s * s) / 1000000.0L;
    const std::string separator = QLocale().decimalPoint().toStdString();
    const std::string side = std::to_string(s);
    ui_->Label_DBResolution->setText(QString::fromStdString(FormatLanguageWord(
        messages(), "Other", "ResolutionLabel", {FormatDecimal(megapixels, 4, separator), side, side})));
}

int DBAddPage::Resolution() const {
    return ui_->TrackBar_DBResolution->value();
}

QLineEdit& DBAddPage::SearchFolderField() const {
    return *ui_->Edit_DBSearchDir;
}

QCheckBox& DBAddPage::RecursiveBox() const {
    return *ui_->CheckBox_DBAdd_Rekursive;
}

QCheckBox& DBAddPage::SyncBox() const {
    return *ui_->CheckBox_DBAdd_Sync;
}

QCheckBox& DBAddPage::PreviewBox() const {
    return *ui_->CheckBox_DBAdd_Preview;
}

QSlider& DBAddPage::ResolutionSlider() const {
    return *ui_->TrackBar_DBResolution;
}

}  // namespace pixadra
