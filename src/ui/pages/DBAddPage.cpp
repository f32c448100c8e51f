/*
 * Adds a folder's pictures to the database the wizard's state names and keeps the resolution
 * slider in step with that database. Next passes the slider's side length to AddPicturesToDatabase
 * as a target area and a minimum area, then shows the counts it returns. FollowTarget locks the
 * slider to an existing database's resolution and keeps the user's own value in chosenResolution_
 * until the target becomes a new one. When a run into a new database leaves an index file behind,
 * that database is adopted, so the page then treats it as existing. Attach must run before any
 * call that reaches wizard().
 */
#include "pages/DBAddPage.h"

#include <QLocale>

#include "AddSummary.h"
#include "ApplicationSetup.h"
#include "Artwork.h"
#include "PreviewView.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/DatabaseResolution.h"
#include "engine/session/Session.h"
#include "pages/PageOrder.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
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

void DBAddPage::Attach(Wizard& wizard) {
    WizardPage::Attach(wizard);
    // Every change, by the user, the settings or the database followed, reaches the state.
    const auto keep = [this] {
        this->wizard().State().addingResolution = ui_->TrackBar_DBResolution->value();
    };
    connect(ui_->TrackBar_DBResolution, &QSlider::valueChanged, this, keep);
    // Runs once here so the state holds the slider's value before the first change.
    keep();
}

void DBAddPage::FollowDatabaseChoice(bool adopted) {
    OfferSync(wizard().State().database.intoExisting);
    if (adopted) ui_->CheckBox_DBAdd_Sync->setChecked(true);
}

void DBAddPage::Enter() {
    FollowTarget();
}

std::optional<PageId> DBAddPage::Next() {
    Session& work = session();
    const std::string folder = ui_->Edit_DBSearchDir->text().toStdString();
    // An empty or missing folder adds nothing and moves on.
    if (!folder.empty() && FolderExists(folder)) {
        BusyScope busy(wizard());
        CancelButtonScope cancel(wizard());
        const WizardState& state = wizard().State();
        const std::string database = state.AddTargetPath();
        const bool intoNew = !state.database.intoExisting;
        // Worked example: s = 300 gives targetArea 90000 and minArea 22500; s = 301 gives 90601
        // and Trunc(150.5 × 150.5) = Trunc(22650.25) = 22650.
        const long double s = ui_->TrackBar_DBResolution->value();
        AddingCounts counts;
        try {
            counts = AddPicturesToDatabase(work, folder, database,
                                           {.recursive = ui_->CheckBox_DBAdd_Rekursive->isChecked(),
                                            .synchronise = !intoNew && ui_->CheckBox_DBAdd_Sync->isChecked(),
                                            .preview = ui_->CheckBox_DBAdd_Preview->isChecked(),
                                            .previewImage = &wizard().Preview(),
                                            .targetArea = Trunc(s * s),
                                            .minArea = Trunc((s / 2) * (s / 2)),
                                            .quickDecode = ui_->CheckBox_DBAdd_QuickDecode->isChecked()},
                                           wizard().Gauge());
        } catch (...) {
            // A new database is adopted before the error goes on, so the tiles it already stored
            // count as an existing database.
            if (intoNew) KeepWhatWasStored(database);
            throw;
        }
        const QString summary = AddSummary(messages(), counts);
        ui_->Label_DBAdd_Summary->setText(summary);
        wizard().ShowNote(summary);
        // A finished or stopped run into a new database is adopted the same way as a failed one.
        if (intoNew) KeepWhatWasStored(database);
    }
    // Cleared on every path, including when no folder was given.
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
    ui_->Label_DBAdd_Summary->clear();
    return PageBefore(PageId::DBAdd, wizard().State());
}

void DBAddPage::KeepWhatWasStored(const std::string& database) {
    // A run into a new database that ended early (stopped, or an error) has made the database:
    // from now on it is an existing one, so another "Weiter" skips what it stored.
    if (!FileExists(database + ".idx")) return;
    wizard().AdoptDatabase(FileNameOf(database));
    // Re-reads the target from the state, so the slider locks to the adopted database's
    // resolution.
    FollowTarget();
}

void DBAddPage::FollowTarget() {
    QSlider* slider = ui_->TrackBar_DBResolution;
    std::optional<int> fixed;
    // A read failure leaves fixed empty, and the slider then behaves as for a new database.
    if (wizard().State().database.intoExisting) {
        try {
            fixed = DatabaseResolution(wizard().State().AddTargetPath());
        } catch (const std::exception&) {
            // A database that cannot be read will say so when pictures are added to it.
        }
    }
    if (fixed) {
        // Only the first switch to a fixed value saves the user's own. Example: user 300, then
        // existing A at 200 saves 300; a later existing B at 400 keeps 300.
        if (!resolutionFixed_) chosenResolution_ = slider->value();
        resolutionFixed_ = true;
        // The flag is set before setValue, so the ShowResolution that valueChanged triggers picks
        // the database's label.
        slider->setValue(*fixed);
    } else if (resolutionFixed_) {
        resolutionFixed_ = false;
        slider->setValue(chosenResolution_);
    }
    slider->setEnabled(!resolutionFixed_);
    // Needed because setValue emits nothing when the value is unchanged, and the label must still
    // follow the flag.
    ShowResolution();
}

int DBAddPage::ChosenResolution() const {
    // While fixed, the slider shows the database's value, so the user's comes from the saved
    // field.
    return resolutionFixed_ ? chosenResolution_ : ui_->TrackBar_DBResolution->value();
}

void DBAddPage::ChooseSearchFolder() {
    wizard().RunHandler([this] {
        const auto chosen =
            wizard().Services().files->ChooseFolder(GetLanguageWord(messages(), "Const", "SearchDir"));
        // A cancelled dialog empties the field, and Next then adds nothing.
        ui_->Edit_DBSearchDir->setText(chosen ? QString::fromStdString(*chosen) : QString());
    });
}

void DBAddPage::OfferSync(bool offered) {
    ui_->CheckBox_DBAdd_Sync->setEnabled(offered);
}

void DBAddPage::ShowResolution() {
    const int64_t s = ui_->TrackBar_DBResolution->value();
    // Kept in int64_t so that s * s cannot overflow int. Example: 300 gives 90000, which is 0.09
    // megapixels.
    const long double megapixels = static_cast<long double>(s * s) / 1000000.0L;
    const std::string separator = QLocale().decimalPoint().toStdString();
    const std::string side = std::to_string(s);
    ui_->Label_DBResolution->setText(QString::fromStdString(
        FormatLanguageWord(messages(), "Other", resolutionFixed_ ? "ResolutionOfDataBase" : "ResolutionLabel",
                           {FormatDecimal(megapixels, 4, separator), side, side})));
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

QCheckBox& DBAddPage::QuickDecodeBox() const {
    return *ui_->CheckBox_DBAdd_QuickDecode;
}

QSlider& DBAddPage::ResolutionSlider() const {
    return *ui_->TrackBar_DBResolution;
}

}  // namespace pixadra
