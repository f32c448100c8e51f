/*
 * Builds the source page from its form, then draws the folder and movie pictures at their labels'
 * sizes.
 */
#include "ChooseSourcePage.h"

#include "Artwork.h"

namespace pixadra {

ChooseSourcePage::ChooseSourcePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Image_ChooseSource_Folder->setPixmap(artwork::SourcePicture(false, Image_ChooseSource_Folder->size()));
    Image_ChooseSource_Movie->setPixmap(artwork::SourcePicture(true, Image_ChooseSource_Movie->size()));
}

}  // namespace pixadra
