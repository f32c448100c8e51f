#include "DBDelPage.h"

#include "Artwork.h"

namespace pixadra {

DBDelPage::DBDelPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_DBDel_Del->setIcon(artwork::ButtonGlyph(artwork::Glyph::Delete));
    Btn_DBDel_SavePicture->setIcon(artwork::ButtonGlyph(artwork::Glyph::Export));
    Btn_DBDel_DelDatabase->setIcon(artwork::ButtonGlyph(artwork::Glyph::DeleteDatabase));
}

}  // namespace pixadra
