/*
 * Builds the movie page from its generated form and gives its open, play and stop buttons the
 * shared button glyphs.
 */
#include "RenderMoviePage.h"

#include "Artwork.h"

namespace pixadra {

RenderMoviePage::RenderMoviePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_RenderMovie_Open->setIcon(artwork::ButtonGlyph(artwork::Glyph::Film));
    Btn_RenderMovie_Play->setIcon(artwork::ButtonGlyph(artwork::Glyph::Play));
    Btn_RenderMovie_Stop->setIcon(artwork::ButtonGlyph(artwork::Glyph::Stop));
}

}  // namespace pixadra
