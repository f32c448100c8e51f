#include "pages/BlendPage.h"

#include "Artwork.h"
#include "PreviewView.h"
#include "engine/crossfade/BandCrossFade.h"
#include "engine/crossfade/CrossFade.h"
#include "engine/session/Session.h"
#include "imaging/Resampling.h"
#include "pages/PageOrder.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/SystemInfo.h"
#include "ui_BlendPage.h"

namespace pixadra {

BlendPage::BlendPage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::BlendPage>()) {
    ui_->setupUi(this);
    ui_->Btn_Blend_Preview->setIcon(artwork::ButtonGlyph(artwork::Glyph::Preview));
    connect(ui_->Btn_Blend_Preview, &QPushButton::clicked, this, [this] { ShowPreview(); });
    connect(ui_->TrackBar_BlendFactor, &QSlider::valueChanged, this, [this] { ShowBlendFactor(); });
}

BlendPage::~BlendPage() = default;

void BlendPage::Enter() {
    // The render has shown its mosaic. The slider keeps its share between runs: the preview
    // shows the mosaic with that share.
    previewShare_ = 0;
    if (ui_->TrackBar_BlendFactor->value() == 0) return;
    try {
        PreviewCrossFade();
    } catch (const Cancelled&) {
        // Only the preview was stopped: the page shows the mosaic as the render left it.
        session().cancel = false;
    }
}

std::optional<PageId> BlendPage::Next() {
    // At 0 % the cross-fade is the mosaic itself: the file stays as the render wrote it, which
    // spares rewriting a large mosaic for nothing.
    const CrossFadeRequest request = LastRender();
    if (request.blendPercent == 0) return PageId::Done;
    BusyScope busy(wizard());
    // "Abbrechen" stops the cross-fade before it is saved; the mosaic stays as it was.
    CancelButtonScope cancel(wizard());
    // The preview shows what is saved, so that the last page can show the mosaic as its file
    // will be; a preview that fails has said why, and the save would fail alike.
    if (previewShare_ != request.blendPercent && !PreviewCrossFade()) return PageId::Done;
    CrossFadeFailure failure;
    // In its own format, band by band, written beside it and renamed over it: a failed save
    // leaves it as it was.
    if (CrossFadeMosaicFile(request, &failure)) {
        // The likeness was measured on the mosaic as rendered; the last page says so.
        WizardState& state = wizard().State();
        state.fadedSinceRender = true;
        state.mosaicPreview = wizard().Preview().Picture();
    } else {
        ShowCrossFadeFailure(messages(), failure);
    }
    return PageId::Done;
}

std::optional<PageId> BlendPage::Back() {
    return PageBefore(PageId::Blend, wizard().State());
}

CrossFadeRequest BlendPage::LastRender() const {
    // Everything is read anew each time: the mosaic file, the picture and the values of the
    // last render (only a render leads to this page).
    const WizardState& state = wizard().State();
    return {.mosaicPath = state.outputPath,
            .inputPath = state.inputPath,
            .tileCount = state.lastRender.tileCount,
            .shape = state.lastRender.shape,
            .blendPercent = ui_->TrackBar_BlendFactor->value(),
            .ceiling = session().pictureCeiling,
            .losslessCopyFolder = UserCacheFolder(),
            .cancel = &session().cancel,
            // the window's events, so that "Abbrechen" can be pressed
            .betweenSteps = [this] { wizard().Gauge().ProcessEvents(); }};
}

void BlendPage::ShowPreview() {
    wizard().RunHandler([this] { PreviewCrossFade(); });
}

bool BlendPage::PreviewCrossFade() {
    BusyScope busy(wizard());
    CancelButtonScope cancel(wizard());
    PreviewView& preview = wizard().Preview();
    Bitmap fitted;
    CrossFadeFailure failure;
    const CrossFadeRequest request = LastRender();
    if (!CrossFadePreview(request, preview.Width(), preview.Height(), fitted, &failure)) {
        ShowCrossFadeFailure(messages(), failure);
        return false;
    }
    preview.Show(fitted);
    previewShare_ = request.blendPercent;
    return true;
}

void BlendPage::ShowBlendFactor() {
    ui_->Label_Blend->setText(QString::number(ui_->TrackBar_BlendFactor->value()) + " %");
}

void BlendPage::SetControlsEnabled(bool enabled) {
    ui_->TrackBar_BlendFactor->setEnabled(enabled);
    ui_->Btn_Blend_Preview->setEnabled(enabled);
}

QSlider& BlendPage::FactorSlider() const {
    return *ui_->TrackBar_BlendFactor;
}

}  // namespace pixadra
