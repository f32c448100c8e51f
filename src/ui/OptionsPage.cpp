#include "OptionsPage.h"

#include "Artwork.h"
#include "imaging/Resampling.h"

namespace pixadra {

OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Image_Shape_Landscape->setPixmap(
        artwork::ShapePicture(artwork::Shape::Landscape, Image_Shape_Landscape->size()));
    Image_Shape_Portrait->setPixmap(
        artwork::ShapePicture(artwork::Shape::Portrait, Image_Shape_Portrait->size()));
    Image_Shape_Square->setPixmap(artwork::ShapePicture(artwork::Shape::Square, Image_Shape_Square->size()));
}

int OptionsPage::Shape() const {
    if (Radio_Options_FormatType_Landscape->isChecked()) return kShapeLandscape;
    if (Radio_Options_FormatType_Portrait->isChecked()) return kShapePortrait;
    return kShapeSquare;
}

}  // namespace pixadra
