#include "pages/BlendPage.h"

#include "Artwork.h"
#include "PreviewView.h"
#include "engine/mosaic/BandCrossFade.h"
#include "engine/mosaic/CrossFade.h"
#include "engine/session/Session.h"
#include "imaging/Resampling.h"
#include "pages/OptionsPage.h"
#include "support/Dialogs.h"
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

void BlendPage::Attach(Wizard& wizard, const OptionsPage& options) {
    WizardPage::Attach(wizard);
    options_ = &options;
}

std::optional<PageId> BlendPage::Next() {
    BusyScope busy(wizard());
    CrossFadeFailure failure;
    // In its own format, band by band, written beside it and renamed over it: a failed save
    // leaves it as it was.
    if (!CrossFadeMosaicFile(LastRender(), &failure)) ShowCrossFadeFailure(messages(), failure);
    return PageId::Done;
}

std::optional<PageId> BlendPage::Back() {
    return PageId::Options;
}

CrossFadeRequest BlendPage::LastRender() const {
    // Everything is read anew each time: the mosaic file, the picture and the values of the
    // last render (only a render leads to this page).
    const WizardState& state = wizard().State();
    return {.mosaicPath = state.outputPath,
            .inputPath = state.inputPath,
            .tileCount = options_->TileCount(),
            .shape = options_->Shape(),
            .blendPercent = ui_->TrackBar_BlendFactor->value(),
            .ceiling = session().pictureCeiling,
            .cacheFolder = UserCacheFolder()};
}

void BlendPage::ShowPreview() {
    wizard().RunHandler([this] {
        BusyScope busy(wizard());
        PreviewView& preview = wizard().Preview();
        Bitmap fitted;
        CrossFadeFailure failure;
        if (CrossFadePreview(LastRender(), preview.Width(), preview.Height(), fitted, &failure)) {
            preview.Show(fitted);
        } else {
            ShowCrossFadeFailure(messages(), failure);
        }
    });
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
