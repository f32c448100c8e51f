/*
 * Holds the options page's controls and draws its three tile-shape pictures once, each at the size
 * its label has when the page is built; Shape() reads the chosen shape from the radios.
 */
#include "OptionsPage.h"

#include "Artwork.h"
#include "imaging/Resampling.h"

namespace pixadra {

OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Image_Shape_Landscape->setPixmap(
        artwork::ShapePicture(TileShape::Landscape, Image_Shape_Landscape->size()));
    Image_Shape_Portrait->setPixmap(artwork::ShapePicture(TileShape::Portrait, Image_Shape_Portrait->size()));
    Image_Shape_Square->setPixmap(artwork::ShapePicture(TileShape::Square, Image_Shape_Square->size()));
}

TileShape OptionsPage::Shape() const {
    if (Radio_Options_FormatType_Landscape->isChecked()) return TileShape::Landscape;
    if (Radio_Options_FormatType_Portrait->isChecked()) return TileShape::Portrait;
    // Square is the answer both when its own radio is checked and when neither of the other two
    // is.
    return TileShape::Square;
}

}  // namespace pixadra
