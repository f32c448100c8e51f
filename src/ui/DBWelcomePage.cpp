#include "DBWelcomePage.h"

#include "Artwork.h"

namespace pixadra {

DBWelcomePage::DBWelcomePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_ChooseSource_DBDir->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));
}

}  // namespace pixadra
