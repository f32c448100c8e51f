// The picture, the mosaic file, the search folder and the database folder, chosen in
// dialogs; and the two link icons.
#include <QUrl>

#include "FileChooser.h"
#include "PathShortening.h"
#include "PreviewView.h"
#include "TPixadra_Main.h"
#include "WindowScopes.h"
#include "WizardControls.h"
#include "engine/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Dialogs.h"
#include "support/Language.h"
#include "support/Text.h"

namespace pixadra {

// The caption for "nothing chosen": the language's "None" word in parentheses.
QString TPixadra_Main::NoneCaption() const {
    return "(" + Word("Const", "None") + ")";
}

// The text fits the label's current width in its own font, so the label should be laid out before
// this runs; the tooltip always keeps the full path.
void TPixadra_Main::ShowShortenedPath(QLabel* label, const std::string& path) {
    label->setText(ShortenPath(QString::fromStdString(path), label->fontMetrics(), label->width()));
    label->setToolTip(QString::fromStdString(path));
}

void TPixadra_Main::Btn_File_OpenClick() {
    RunHandler([this] {
        const auto chosen = services_.files->OpenPicture(openDir_);
        // Cancelling drops the previous picture as well, leaving no input chosen.
        if (!chosen) {
            inputPath_.clear();
            ui_->Label_File_in->setText(NoneCaption());
            ui_->Label_File_in->setToolTip(QString());
            return;
        }
        inputPath_ = *chosen;
        lastPictureName_ = *chosen;
        // The next open dialog starts in this picture's folder.
        openDir_ = FolderOf(*chosen);
        Bitmap loaded;
        PictureLoadFailure failure;
        // The picture is loaded at full size, limited by the session's ceiling; on failure,
        // `failure` supplies the reason for the dialog's postscript.
        bool ok = LoadPicture(inputPath_, loaded, &failure, session_.pictureCeiling);
        if (ok && previewBitmap_) {
            Bitmap fitted;
            // The fitted copy replaces the preview only on success, so a failed fit leaves the old
            // preview in place.
            ok = FitIntoBox(loaded, fitted, ui_->Image_Preview->Width(), ui_->Image_Preview->Height());
            if (ok) *previewBitmap_ = std::move(fitted);
        }
        if (ok && previewBitmap_) {
            ui_->Image_Preview->Show(*previewBitmap_);
            // The recorded size is the loaded picture's, not the fitted preview's.
            inputWidth_ = loaded.Width();
            inputHeight_ = loaded.Height();
            ShowShortenedPath(ui_->Label_File_in, inputPath_);
            return;
        }
        // The preview and the recorded size keep what the last good picture left.
        ShowLanguageDialog(session_.messages, MessageText("ErrorOpenPicture", {*chosen}),
                           DialogKind::Information, DialogButtons::Ok,
                           PictureFailurePostscript(session_.messages, failure));
        inputPath_.clear();
        ui_->Label_File_in->setText(NoneCaption());
        ui_->Label_File_in->setToolTip(QString());
    });
}

void TPixadra_Main::Btn_File_SaveClick() {
    RunHandler([this] {
        const auto chosen = services_.files->SaveMosaic(saveDir_);
        if (!chosen) {
            outputPath_.clear();
            ui_->Label_File_Out->setText(NoneCaption());
            ui_->Label_File_Out->setToolTip(QString());
            return;
        }
        // Taken exactly as given; the render job adds ".bmp" when the name lacks it.
        outputPath_ = *chosen;
        lastMosaicName_ = *chosen;
        // The next save dialog starts in this file's folder.
        saveDir_ = FolderOf(*chosen);
        ShowShortenedPath(ui_->Label_File_Out, outputPath_);
    });
}

void TPixadra_Main::dBitBtn3Click() {
    RunHandler([this] {
        const auto chosen =
            services_.files->ChooseFolder(GetLanguageWord(session_.messages, "Const", "SearchDir"));
        // Cancelling empties the search folder field.
        ui_->Edit_DBSearchDir->setText(chosen ? QString::fromStdString(*chosen) : QString());
    });
}

void TPixadra_Main::Btn_ChooseSource_DBDirClick() {
    RunHandler([this] {
        const auto chosen =
            services_.files->ChooseFolder(GetLanguageWord(session_.messages, "Const", "SearchDir"));
        ui_->Edit_ChooseSource_DBDir->setText(chosen ? QString::fromStdString(*chosen) : QString());
        if (!chosen) return;  // the database folder stays as it was
        // A trailing separator is required, because database names are appended to this folder
        // directly.
        databaseFolder_ = WithTrailingSlash(*chosen);
        // The new folder is stored first, then the lists are read again from it.
        SaveToRegistry();
        RefreshDataBaseLists();
    });
}

void TPixadra_Main::OpenLink(const QUrl& url) {
    // Without an opener, a click on a link does nothing.
    if (services_.openUrl) services_.openUrl(url);
}

}  // namespace pixadra
