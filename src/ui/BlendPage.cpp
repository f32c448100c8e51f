/*
 * Sets up the cross-fade page from its form and writes the blend slider's value beside it as a
 * percentage.
 */
#include "BlendPage.h"

#include "Artwork.h"

namespace pixadra {

BlendPage::BlendPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_Blend_Preview->setIcon(artwork::ButtonGlyph(artwork::Glyph::Preview));
}

void BlendPage::ShowBlendFactor() {
    Label_Blend->setText(QString::number(TrackBar_BlendFactor->value()) + " %");
}

}  // namespace pixadra
