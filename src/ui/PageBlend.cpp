// The cross-fade page: the original laid over the finished mosaic, previewed and saved.
#include "PreviewView.h"
#include "SpinValue.h"
#include "TPixadra_Main.h"
#include "WindowScopes.h"
#include "WizardControls.h"
#include "engine/CrossFade.h"
#include "engine/PictureFailureWords.h"
#include "imaging/BmpWriter.h"
#include "imaging/Resampling.h"
#include "support/Dialogs.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// Ends with why the mosaic or the picture did not load, when that was the failure.
void CanNotBlend(const Messages& messages, const PictureLoadFailure& failure) {
    ShowLanguageDialog(messages, MessageText("CanNotBlend"), DialogKind::Error, DialogButtons::Ok,
                       PictureFailurePostscript(messages, failure));
}

}  // namespace

bool TPixadra_Main::CrossFadeIntoBitmap(Bitmap& result, PictureLoadFailure& failure) {
    // Everything is read anew each time: the mosaic file, the picture and the values of the
    // last render (only a render leads to this page).
    return CrossFadeTheBitmaps(outputPath_, inputPath_, SpinValue(ui_->Spin_TileCount), FormatType(),
                               ui_->TrackBar_BlendFactor->value(), result, &failure, session_.pictureCeiling);
}

void TPixadra_Main::Btn_Blend_PreviewClick() {
    RunHandler([this] {
        BusyScope busy(*this);
        Bitmap result;
        Bitmap fitted;
        PictureLoadFailure failure;
        if (CrossFadeIntoBitmap(result, failure) &&
            FitIntoBox(result, fitted, ui_->Image_Preview->Width(), ui_->Image_Preview->Height())) {
            ui_->Image_Preview->Show(fitted);
        } else {
            CanNotBlend(session_.messages, failure);
        }
    });
}

void TPixadra_Main::TrackBar_BlendFactorChange() {
    ui_->Layer_Blend->ShowBlendFactor();
}

void TPixadra_Main::BlendSave() {
    {
        BusyScope busy(*this);
        Bitmap result;
        PictureLoadFailure failure;
        if (CrossFadeIntoBitmap(result, failure)) {
            // Written beside the mosaic and renamed over it: a failed save leaves it as it was.
            SaveBitmapAsBmp(result, outputPath_);
        } else {
            CanNotBlend(session_.messages, failure);
        }
    }
    ShowDoneWithClose();
}

}  // namespace pixadra
