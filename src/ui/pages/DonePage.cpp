#include "pages/DonePage.h"

#include "Artwork.h"
#include "PreviewView.h"
#include "WizardState.h"
#include "ui_DonePage.h"

namespace pixadra {

DonePage::DonePage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::DonePage>()) {
    ui_->setupUi(this);
    ui_->Image_Done->setPixmap(artwork::DonePicture(ui_->Image_Done->size()));
}

DonePage::~DonePage() = default;

void DonePage::Enter() {
    wizard().Preview().Clear();
    QPushButton& next = wizard().NextButton();
    next.setText(Word("Const", "Close"));
    // "Beenden" leads nowhere further, so it drops the forward arrow.
    next.setIcon(QIcon());
    ShowLikeness();
}

void DonePage::ShowLikeness() {
    const std::string& summary = wizard().State().likenessSummary;
    ui_->Label_Done_Likeness->setText(QString::fromStdString(summary));
    ui_->Label_Done_Likeness->setVisible(!summary.empty());
}

std::optional<PageId> DonePage::Next() {
    wizard().CloseWindow();
    return std::nullopt;
}

std::optional<PageId> DonePage::Back() {
    QPushButton& next = wizard().NextButton();
    next.setText(Word("Const", "Next"));
    next.setIcon(artwork::ButtonGlyph(artwork::Glyph::Next));
    return PageId::Welcome;
}

}  // namespace pixadra
