/*
 * Builds the folder page from its form, with a bold 11 px resolution label and a folder glyph.
 */
#include "DBAddPage.h"

#include "ApplicationSetup.h"
#include "Artwork.h"

namespace pixadra {

DBAddPage::DBAddPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Label_DBResolution->setFont(WindowFont(11, true));
    dBitBtn3->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));
}

}  // namespace pixadra
