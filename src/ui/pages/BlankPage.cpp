/*
 * The start-up page: "Weiter" always leads to the welcome page, and "Zurück" asks the page order
 * what comes before it.
 */
#include "pages/BlankPage.h"

#include "pages/PageOrder.h"

namespace pixadra {

BlankPage::BlankPage(QWidget* parent) : WizardPage(parent) {}

std::optional<PageId> BlankPage::Next() {
    return PageId::Welcome;
}

std::optional<PageId> BlankPage::Back() {
    return PageBefore(PageId::Blank, wizard().State());
}

}  // namespace pixadra
