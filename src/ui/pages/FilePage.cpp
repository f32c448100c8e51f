#include "pages/FilePage.h"

#include "Artwork.h"
#include "FileChooser.h"
#include "MosaicFileTypes.h"
#include "PathShortening.h"
#include "PreviewView.h"
#include "engine/session/Session.h"
#include "imaging/MosaicFormat.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "pages/PageOrder.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "ui_FilePage.h"

namespace pixadra {

FilePage::FilePage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::FilePage>()) {
    ui_->setupUi(this);
    ui_->Btn_File_Open->setIcon(artwork::ButtonGlyph(artwork::Glyph::Open));
    ui_->Btn_File_Save->setIcon(artwork::ButtonGlyph(artwork::Glyph::Save));
    connect(ui_->Btn_File_Open, &QPushButton::clicked, this, [this] { ChoosePicture(); });
    connect(ui_->Btn_File_Save, &QPushButton::clicked, this, [this] { ChooseMosaic(); });
}

FilePage::~FilePage() = default;

void FilePage::Attach(Wizard& wizard) {
    WizardPage::Attach(wizard);
    // Every change, by the user or the settings, reaches the state.
    const auto keep = [this] { this->wizard().State().sourcesTable = SourcesTableBox().isChecked(); };
    connect(ui_->CheckBox_File_CreateSourcesTable, &QCheckBox::toggled, this, keep);
    keep();
}

void FilePage::Enter() {
    // A picture chosen before shows again, as it did when it was chosen.
    const WizardState& state = wizard().State();
    if (!state.inputPath.empty() && state.previewBitmap && !state.previewBitmap->Empty())
        wizard().Preview().Show(*state.previewBitmap);
}

std::optional<PageId> FilePage::Next() {
    const WizardState& state = wizard().State();
    if (state.inputPath.empty() || !FileExists(state.inputPath)) {
        Inform("NoOpenPicture");
        return std::nullopt;
    }
    if (state.outputPath.empty()) {
        Inform("NoSavePicture");
        return std::nullopt;
    }
    wizard().RefreshDataBaseLists();
    return PageId::ChooseDataBase;
}

std::optional<PageId> FilePage::Back() {
    const std::optional<PageId> previous = PageBefore(PageId::File, wizard().State());
    // The adding pages show their own pictures, and the edit page loads the chosen database
    // afresh; back on the database page the preview stays as it is.
    if (previous && previous != PageId::DBWelcome) wizard().Preview().Clear();
    return previous;
}

QString FilePage::NoneCaption() const {
    return "(" + Word("Const", "None") + ")";
}

void FilePage::ShowPath(QLabel& label, const std::string& path) {
    label.setText(ShortenPath(QString::fromStdString(path), label.fontMetrics(), label.width()));
    label.setToolTip(QString::fromStdString(path));
}

void FilePage::ShowNone(QLabel& label) {
    label.setText(NoneCaption());
    label.setToolTip(QString());
}

void FilePage::ChoosePicture() {
    wizard().RunHandler([this] {
        WizardState& state = wizard().State();
        const auto chosen = wizard().Services().files->OpenPicture(state.pictureDialog.initialFolder);
        if (!chosen) {
            state.inputPath.clear();
            ShowNone(*ui_->Label_File_in);
            return;
        }
        state.inputPath = *chosen;
        state.pictureDialog.lastChosen = *chosen;
        state.pictureDialog.initialFolder = FolderOf(*chosen);
        Bitmap loaded;
        PictureLoadFailure failure;
        PreviewView& preview = wizard().Preview();
        bool ok = LoadPicture(state.inputPath, loaded, &failure, session().pictureCeiling);
        if (ok && state.previewBitmap) {
            Bitmap fitted;
            ok = FitIntoBox(loaded, fitted, preview.Width(), preview.Height());
            if (ok) *state.previewBitmap = std::move(fitted);
        }
        if (ok && state.previewBitmap) {
            preview.Show(*state.previewBitmap);
            state.inputWidth = loaded.Width();
            state.inputHeight = loaded.Height();
            ShowPath(*ui_->Label_File_in, state.inputPath);
            return;
        }
        // The preview and the recorded size keep what the last good picture left.
        ShowLanguageDialog(messages(), MessageText("ErrorOpenPicture", {*chosen}), DialogKind::Information,
                           DialogButtons::Ok, PictureFailurePostscript(messages(), failure));
        state.inputPath.clear();
        ShowNone(*ui_->Label_File_in);
    });
}

void FilePage::ChooseMosaic() {
    wizard().RunHandler([this] {
        WizardState& state = wizard().State();
        // The dialog opens on the file chosen so far; a name taken by a mosaic is asked about
        // and, declined, offered again for another name.
        std::string openOn = state.outputPath;
        for (;;) {
            const auto chosen = wizard().Services().files->SaveMosaic(state.mosaicDialog.initialFolder,
                                                                      MosaicFilters(messages()), openOn);
            if (!chosen) {
                state.outputPath.clear();
                ShowNone(*ui_->Label_File_Out);
                return;
            }
            state.mosaicDialog.lastChosen = *chosen;
            state.mosaicDialog.initialFolder = FolderOf(*chosen);
            if (ReplacingAgreed(*chosen)) {
                // Taken as the dialog gives it (with the chosen type's extension when none was
                // typed); the render job adds ".bmp" when the name still lacks a mosaic
                // format's extension.
                state.outputPath = *chosen;
                ShowPath(*ui_->Label_File_Out, state.outputPath);
                return;
            }
            openOn = *chosen;
        }
    });
}

bool FilePage::ReplacingAgreed(const std::string& chosen) const {
    // A finished mosaic is replaced only when its name was chosen knowingly: here, where the
    // user answers for the file the render will write. Rendering again to it asks nothing.
    const std::string written = MosaicOutputName(chosen);
    if (!FileExists(written)) return true;
    return AskBeforeDestroying(messages(), MessageText("ConfirmFileOverwrite", {written})) ==
           ModalResult::Yes;
}

QCheckBox& FilePage::SourcesTableBox() const {
    return *ui_->CheckBox_File_CreateSourcesTable;
}

}  // namespace pixadra
