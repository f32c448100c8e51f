// The options page's print size and likeness controls: the mosaic's size on paper at the chosen
// resolution, and what the render is asked to do about repeats, colours and tile uses.
#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>

#include "SpinValue.h"
#include "engine/likeness/LikenessAdvice.h"
#include "engine/likeness/LikenessReport.h"
#include "engine/matching/TileGrid.h"
#include "engine/render/PrintSize.h"
#include "imaging/TileShape.h"
#include "pages/OptionsPage.h"
#include "support/Language.h"
#include "ui_OptionsPage.h"

namespace pixadra {
namespace {

// Rounds to one decimal through QString::number and puts the language's separator in place of the
// point, so 21.04 with "," becomes "21,0".
std::string OneDecimal(long double value, const std::string& separator) {
    return QString::number(static_cast<double>(value), 'f', 1)
        .replace('.', QString::fromStdString(separator))
        .toStdString();
}

}  // namespace

void OptionsPage::ConnectPrintAndLikeness() {
    connect(ui_->Spin_Options_Dpi, &QSpinBox::valueChanged, this, [this] {
        // A DPI change while another page is current leaves the label as it is.
        if (wizard().IsCurrent(PageId::Options)) RefreshPrintSize();
    });
    // Every tile at least once needs the best assignment, which alone can promise it.
    connect(ui_->CheckBox_Options_BestAssignment, &QCheckBox::toggled, this,
            [this](bool best) { ui_->CheckBox_Options_EveryTileOnce->setEnabled(best); });
}

void OptionsPage::RefreshPrintSize() {
    QLabel& label = *ui_->Label_Options_PrintSize;
    const WizardState& state = wizard().State();
    const TileShape shape = Shape();
    const GridSize grid = CalcTileGrid(state.inputWidth, state.inputHeight, TileCount(), shape);
    // A grid with no columns or no rows leaves the label empty instead of showing a size of
    // nothing.
    if (grid.Columns <= 0 || grid.Rows <= 0) {
        label.clear();
        return;
    }
    // The tile as the render makes it, so the centimetres are those of the file.
    const TilePixels tile =
        MosaicTileSize(SpinValue(ui_->Spin_TileResolution) * SpinValue(ui_->Spin_TileResolution_2), shape);
    // The products are taken in 64 bits so that a large grid cannot overflow int; for example, 120
    // columns of 64-pixel tiles are 7680 pixels wide.
    const PrintSize size =
        MosaicPrintSize(int64_t{grid.Columns} * tile.width, int64_t{grid.Rows} * tile.height,
                        static_cast<int>(SpinValue(ui_->Spin_Options_Dpi)));
    const std::string& separator = messages().decimalSeparator;
    // The width fills the template's first slot and the height its second, each with one decimal.
    label.setText(QString::fromStdString(
        FormatLanguageWord(messages(), "Other", "PrintSizeLabel",
                           {OneDecimal(size.widthCm, separator), OneDecimal(size.heightCm, separator)})));
}

// Only the fields named here are written; with a box unticked, the request keeps whatever dpi,
// assignment, minUses or match it already holds.
void OptionsPage::ApplyPrintAndLikeness(RenderRequest& request) const {
    if (ui_->CheckBox_Options_StoreDpi->isChecked()) {
        request.dpi = static_cast<int>(SpinValue(ui_->Spin_Options_Dpi));
    }
    request.minDistance = static_cast<int32_t>(SpinValue(ui_->Spin_Options_MinDistance));
    request.colorCorrection = static_cast<int32_t>(SpinValue(ui_->Spin_Options_ColorCorrection));
    if (ui_->CheckBox_Options_BestAssignment->isChecked()) {
        request.assignment = TileAssignment::Optimal;
        // A minimum of one use is asked only together with the optimal assignment.
        if (ui_->CheckBox_Options_EveryTileOnce->isChecked()) request.minUses = 1;
    }
    if (ui_->CheckBox_Options_DetailMatching->isChecked()) request.match = TileMatch::Detail;
    // Set on every request, so the render is always asked for the figures that KeepLikenessSummary
    // reads.
    request.measureLikeness = true;
}

void OptionsPage::KeepLikenessSummary(const RenderResult& result, const RenderRequest& request) {
    WizardState& state = wizard().State();
    // Cleared on every call, whether or not figures came back.
    state.fadedSinceRender = false;
    // Without figures, all three texts are emptied so that none from an earlier render stays
    // shown.
    if (!result.likeness) {
        state.likenessSummary.clear();
        state.likenessRating.clear();
        state.likenessAdvice.clear();
        return;
    }
    const LikenessFigures& figures = *result.likeness;
    state.likenessSummary = LikenessSummary(messages(), figures);
    state.likenessRating = LikenessRatingLine(messages(), figures.psnr);
    // The advice is given the settings the request was made with, not the controls' present state,
    // so it matches the render just done.
    state.likenessAdvice = LikenessAdvice(messages(), figures,
                                          {.useLimit = request.useLimit,
                                           .minDistance = request.minDistance,
                                           .colorCorrection = request.colorCorrection,
                                           .bestAssignment = request.assignment == TileAssignment::Optimal});
}

// Each accessor hands out the page's own control by reference; ui_ must already be set up.
QSpinBox& OptionsPage::DpiField() const {
    return *ui_->Spin_Options_Dpi;
}

QCheckBox& OptionsPage::StoreDpiBox() const {
    return *ui_->CheckBox_Options_StoreDpi;
}

QSpinBox& OptionsPage::MinDistanceField() const {
    return *ui_->Spin_Options_MinDistance;
}

QSpinBox& OptionsPage::ColorCorrectionField() const {
    return *ui_->Spin_Options_ColorCorrection;
}

QCheckBox& OptionsPage::BestAssignmentBox() const {
    return *ui_->CheckBox_Options_BestAssignment;
}

QCheckBox& OptionsPage::EveryTileOnceBox() const {
    return *ui_->CheckBox_Options_EveryTileOnce;
}

QCheckBox& OptionsPage::DetailMatchingBox() const {
    return *ui_->CheckBox_Options_DetailMatching;
}

}  // namespace pixadra
