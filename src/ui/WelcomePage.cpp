/*
 * Builds the welcome page from its form, then sets the greeting's font and a picture sized to its
 * label.
 */
#include "WelcomePage.h"

#include "ApplicationSetup.h"
#include "Artwork.h"

namespace pixadra {

WelcomePage::WelcomePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Label_Welcome_1->setFont(WindowFont(14, true));
    Image_Welcome->setPixmap(artwork::WelcomePicture(Image_Welcome->size()));
}

}  // namespace pixadra
