/*
 * Offers two radio choices for where added pictures come from, keeps the choice in the wizard
 * state as the buttons toggle, and picks the next page from it. Return or Enter on either button
 * presses "Weiter" through this page's event filter.
 */
#include "pages/ChooseSourcePage.h"

#include <QKeyEvent>

#include "Artwork.h"
#include "pages/PageOrder.h"
#include "ui_ChooseSourcePage.h"

namespace pixadra {

ChooseSourcePage::ChooseSourcePage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::ChooseSourcePage>()) {
    ui_->setupUi(this);
    ui_->Image_ChooseSource_Folder->setPixmap(
        artwork::SourcePicture(false, ui_->Image_ChooseSource_Folder->size()));
    ui_->Image_ChooseSource_Movie->setPixmap(
        artwork::SourcePicture(true, ui_->Image_ChooseSource_Movie->size()));
    // Enter on either choice is "Weiter".
    ui_->Radio_ChooseSource_Folder->installEventFilter(this);
    ui_->Radio_ChooseSource_Movie->installEventFilter(this);
}

ChooseSourcePage::~ChooseSourcePage() = default;

void ChooseSourcePage::Attach(Wizard& wizard) {
    WizardPage::Attach(wizard);
    // If neither button is checked the state records None; the folder choice is tested first.
    const auto keep = [this] {
        this->wizard().State().pictureSource = FromFolder()  ? PictureSource::Folder
                                               : FromMovie() ? PictureSource::Movie
                                                             : PictureSource::None;
    };
    for (QRadioButton* radio : {ui_->Radio_ChooseSource_Folder, ui_->Radio_ChooseSource_Movie})
        connect(radio, &QRadioButton::toggled, this, keep);
    // Records the buttons' starting state before any toggle happens.
    keep();
}

std::optional<PageId> ChooseSourcePage::Next() {
    // With neither button checked, Next gives no page.
    std::optional<PageId> next;
    if (FromFolder()) next = PageId::DBAdd;
    if (FromMovie()) next = PageId::RenderMovie;
    return next;
}

std::optional<PageId> ChooseSourcePage::Back() {
    return PageBefore(PageId::ChooseSource, wizard().State());
}

bool ChooseSourcePage::FromFolder() const {
    return ui_->Radio_ChooseSource_Folder->isChecked();
}

bool ChooseSourcePage::FromMovie() const {
    return ui_->Radio_ChooseSource_Movie->isChecked();
}

bool ChooseSourcePage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            wizard().PressNext();
            // Consuming the key keeps the radio button from handling it as well.
            return true;
        }
    }
    return WizardPage::eventFilter(watched, event);
}

}  // namespace pixadra
