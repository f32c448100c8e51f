/*
 * Sets up the file page and gives its open and save buttons their glyphs.
 */
#include "FilePage.h"

#include "Artwork.h"

namespace pixadra {

FilePage::FilePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_File_Open->setIcon(artwork::ButtonGlyph(artwork::Glyph::Open));
    Btn_File_Save->setIcon(artwork::ButtonGlyph(artwork::Glyph::Save));
}

}  // namespace pixadra
