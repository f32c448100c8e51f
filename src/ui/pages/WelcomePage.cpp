/*
 * Shows the greeting with a larger bold title and the welcome picture sized to its label. "Weiter"
 * leads to the database page.
 */
#include "pages/WelcomePage.h"

#include "ApplicationSetup.h"
#include "Artwork.h"
#include "pages/PageOrder.h"
#include "ui_WelcomePage.h"

namespace pixadra {

WelcomePage::WelcomePage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::WelcomePage>()) {
    ui_->setupUi(this);
    ui_->Label_Welcome_1->setFont(WindowFont(14, true));
    ui_->Image_Welcome->setPixmap(artwork::WelcomePicture(ui_->Image_Welcome->size()));
}

WelcomePage::~WelcomePage() = default;

void WelcomePage::Enter() {
    // "Zurück" is switched off on every entry, as this page has nothing before it.
    wizard().BackButton().setEnabled(false);
}

std::optional<PageId> WelcomePage::Next() {
    return PageId::DBWelcome;
}

std::optional<PageId> WelcomePage::Back() {
    // PageBefore gives nullopt for this page.
    return PageBefore(PageId::Welcome, wizard().State());
}

}  // namespace pixadra
