// The cross-fade page: the original laid over the finished mosaic, previewed and saved.
#include "PreviewView.h"
#include "SpinValue.h"
#include "TPixadra_Main.h"
#include "WindowScopes.h"
#include "WizardControls.h"
#include "engine/mosaic/BandCrossFade.h"
#include "imaging/PictureFailureWords.h"
#include "support/Dialogs.h"
#include "support/Language.h"
#include "support/SystemInfo.h"

namespace pixadra {
namespace {

// Ends with why the mosaic or the picture did not load, when that was the failure.
void CanNotBlend(const Messages& messages, const PictureLoadFailure& failure) {
    ShowLanguageDialog(
        messages, WithPictureFailure(messages, GetLanguageWord(messages, "Messages", "CanNotBlend"), failure),
        DialogKind::Error, DialogButtons::Ok);
}

}  // namespace

CrossFadeRequest TPixadra_Main::CrossFadeOfLastRender() const {
    // Everything is read anew each time: the mosaic file, the picture and the values of the
    // last render (only a render leads to this page).
    return {.mosaicPath = outputPath_,
            .inputPath = inputPath_,
            .tileCount = SpinValue(ui_->Spin_TileCount),
            .shape = FormatType(),
            .blendPercent = ui_->TrackBar_BlendFactor->value(),
            .ceiling = session_.pictureCeiling,
            .cacheFolder = UserCacheFolder()};
}

void TPixadra_Main::Btn_Blend_PreviewClick() {
    RunHandler([this] {
        BusyScope busy(*this);
        Bitmap fitted;
        PictureLoadFailure failure;
        if (CrossFadePreview(CrossFadeOfLastRender(), ui_->Image_Preview->Width(),
                             ui_->Image_Preview->Height(), fitted, &failure)) {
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
        PictureLoadFailure failure;
        // Written beside the mosaic in its own format and renamed over it: a failed save leaves
        // it as it was.
        if (!CrossFadeMosaicFile(CrossFadeOfLastRender(), &failure)) CanNotBlend(session_.messages, failure);
    }
    ShowDoneWithClose();
}

}  // namespace pixadra
