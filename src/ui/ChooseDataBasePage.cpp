/*
 * Builds the database choice page from its form, nothing more.
 */
#include "ChooseDataBasePage.h"

namespace pixadra {

ChooseDataBasePage::ChooseDataBasePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
}

}  // namespace pixadra
