/*
 * Sets up the last page and draws its picture at the label's size.
 */
#include "DonePage.h"

#include "Artwork.h"

namespace pixadra {

DonePage::DonePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Image_Done->setPixmap(artwork::DonePicture(Image_Done->size()));
}

}  // namespace pixadra
