#include "pages/BlankPage.h"

namespace pixadra {

BlankPage::BlankPage(QWidget* parent) : WizardPage(parent) {}

std::optional<PageId> BlankPage::Next() {
    return PageId::Welcome;
}

std::optional<PageId> BlankPage::Back() {
    return std::nullopt;
}

}  // namespace pixadra
