#include "pages/OptionsPage.h"

#include <QLabel>
#include <QLineEdit>
#include <variant>

#include "Artwork.h"
#include "PreviewView.h"
#include "SpinValue.h"
#include "engine/matching/TileGrid.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderPlan.h"
#include "engine/session/Session.h"
#include "imaging/MosaicFormat.h"
#include "imaging/Resampling.h"
#include "pages/PageOrder.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/SystemInfo.h"
#include "ui_OptionsPage.h"

namespace pixadra {
OptionsPage::OptionsPage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::OptionsPage>()) {
    ui_->setupUi(this);
    ui_->Image_Shape_Landscape->setPixmap(
        artwork::ShapePicture(TileShape::Landscape, ui_->Image_Shape_Landscape->size()));
    ui_->Image_Shape_Portrait->setPixmap(
        artwork::ShapePicture(TileShape::Portrait, ui_->Image_Shape_Portrait->size()));
    ui_->Image_Shape_Square->setPixmap(
        artwork::ShapePicture(TileShape::Square, ui_->Image_Shape_Square->size()));

    // Every change of a size field, whether typed or set by the program.
    for (QSpinBox* spin : {ui_->Spin_TileCount, ui_->Spin_TileResolution, ui_->Spin_TileResolution_2}) {
        connect(spin, &QSpinBox::valueChanged, this, [this, spin] { Refresh(spin); });
        if (spin == ui_->Spin_TileResolution) continue;
        // Text that is not a number yet (an emptied field) changes no value but still counts.
        connect(spin->findChild<QLineEdit*>(), &QLineEdit::textEdited, this, [this, spin] { Refresh(spin); });
    }
    // A typed tile width is brought to the shape's step only when it is complete (Enter or
    // leaving the field): at every keystroke, typing "30" would become 4 and then 40. The
    // arrows and the wheel still step at once; text that is no number reads as the minimum.
    ui_->Spin_TileResolution->setKeyboardTracking(false);
    ui_->Spin_TileResolution->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // A tile count below the least is taken as the least, as the grid already shows it, not
    // put back to the count before.
    ui_->Spin_TileCount->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // What was typed, to say so when another value is taken once the typing is complete.
    for (QSpinBox* spin : {ui_->Spin_TileCount, ui_->Spin_TileResolution}) {
        connect(spin->findChild<QLineEdit*>(), &QLineEdit::textEdited, this,
                [this, spin](const QString& text) {
                    (spin == ui_->Spin_TileCount ? typedCount_ : typedWidth_) = text;
                    ShowTakenNote({});
                });
        connect(spin, &QAbstractSpinBox::editingFinished, this, [this] { SayWhatWasTaken(); });
    }
    for (QRadioButton* radio :
         {ui_->Radio_Options_FormatType_Landscape, ui_->Radio_Options_FormatType_Portrait,
          ui_->Radio_Options_FormatType_Square}) {
        connect(radio, &QRadioButton::clicked, this, [this] { Refresh(ui_->Spin_TileCount); });
    }
    ConnectPrintAndLikeness();
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::Enter() {
    ShowTakenNote({});
    Refresh(true, true);
}

std::optional<PageId> OptionsPage::Next() {
    // Without a database the render would overwrite the mosaic with a white picture.
    if (wizard().State().mosaicDatabases.empty()) {
        Inform("NoDataBaseChoosen");
        return std::nullopt;
    }
    BusyScope busy(wizard());
    // "Abbrechen" (or closing the window) stops the render at the next row of tiles.
    CancelButtonScope cancel(wizard());
    const RenderRequest request = Request();
    WizardState& state = wizard().State();
    // Only a render leads to the cross-fade, which finds the mosaic's cells by these.
    state.lastRender = {.tileCount = TileCount(), .shape = Shape()};
    const RenderResult result = RenderMosaic(session(), request, &wizard().Preview(), wizard().Gauge());
    state.outputPath = result.outputPath;
    KeepLikenessSummary(result, request);
    std::optional<PageId> next;
    switch (result.outcome) {
        case RenderOutcome::Previewed:
            state.mosaicPreview = wizard().Preview().Picture();
            next = PageId::Blend;
            break;
        case RenderOutcome::Unreadable:  // the job has said why
            state.mosaicPreview = Bitmap();
            next = PageId::Done;
            break;
        case RenderOutcome::Declined:
            break;
        case RenderOutcome::Cancelled:
            // Nothing was written; the page shows again, with its grid, for another try.
            session().cancel = false;
            next = PageId::Options;
            break;
    }
    return next;
}

std::optional<PageId> OptionsPage::Back() {
    return PageBefore(PageId::Options, wizard().State());
}

void OptionsPage::Refresh(const QObject* sender) {
    Refresh(wizard().IsCurrent(PageId::Options), sender == ui_->Spin_TileCount);
}

void OptionsPage::Refresh(bool onThePage, bool drawGrid) {
    // Each step swallows its own errors.
    try {
        AdjustTileProportions();
    } catch (...) {
    }
    if (!onThePage) return;
    try {
        RefreshSizeAndGrid(drawGrid);
    } catch (...) {
    }
    try {
        RefreshPrintSize();
    } catch (...) {
    }
}

void OptionsPage::TakeTypedWidth() {
    ui_->Spin_TileResolution->interpretText();
    ui_->Spin_TileCount->interpretText();
    SayWhatWasTaken();
}

void OptionsPage::SayWhatWasTaken() {
    // Typed text that was not taken as it stands: the field shows the value used, and this says
    // why (the shape's step, the least count). Only typing is told of; the arrows step by rule.
    QStringList notes;
    const auto note = [&](QString& typed, const QSpinBox* spin, const char* key, int64_t rule) {
        const QString used = QString::number(spin->value());
        if (!typed.isEmpty() && typed.trimmed() != used) {
            notes << QString::fromStdString(FormatLanguageWord(
                messages(), "Other", key,
                {used.toStdString(), typed.trimmed().toStdString(), std::to_string(rule)}));
        }
        typed.clear();
    };
    note(typedCount_, ui_->Spin_TileCount, "TileCountTaken", ui_->Spin_TileCount->minimum());
    note(typedWidth_, ui_->Spin_TileResolution, "TileWidthTaken", ui_->Spin_TileResolution->singleStep());
    if (!notes.isEmpty()) ShowTakenNote(notes.join(' '));
}

void OptionsPage::ShowTakenNote(const QString& note) {
    // The note stands where the size explanation stands, until the next typing.
    ui_->Label_Options_Taken->setText(note);
    ui_->Label_Options_Taken->setVisible(!note.isEmpty());
    ui_->Label_Options_7->setVisible(note.isEmpty());
}

OptionsPage::SizeVerdict OptionsPage::JudgeSize(const PlannedRender& planned) const {
    const auto words = [this](const char* key, const std::vector<std::string>& args) {
        return QString::fromStdString(FormatLanguageWord(messages(), "Other", key, args));
    };
    if (const auto* plan = std::get_if<RenderPlan>(&planned)) {
        const std::vector<std::string> size{std::to_string(plan->width), std::to_string(plan->height)};
        if (const std::optional<PlanMessage> memory = MemoryWarning(*plan))
            return {words("SizeLabel", size), words("SizeLabelMemoryHint", memory->args), true};
        return {words("SizeLabel", size), {}, false};
    }
    const PlanRefusal& refusal = std::get<PlanRefusal>(planned);
    const std::vector<std::string> size{std::to_string(refusal.width), std::to_string(refusal.height)};
    switch (refusal.kind) {
        case PlanRefusalKind::NoCell:
            // "0 x 0 Pixel" would say nothing.
            return {Word("Other", "SizeLabelNoCell"), {}, true};
        case PlanRefusalKind::BmpTooLarge:
            return {words("SizeLabelTooLarge", size), Word("Other", "SizeLabelTooLargeHint"), true};
        case PlanRefusalKind::JpegTooLarge:
            return {words("SizeLabelJpegTooLarge", refusal.message.args),
                    Word("Other", "SizeLabelJpegTooLargeHint"), true};
        case PlanRefusalKind::SidesTooLarge:
            return {words("SizeLabelSidesTooLarge", size), {}, true};
        case PlanRefusalKind::FormatNotAvailable:
            break;
    }
    // The size as it is, and in the tip what the render would say.
    return {words("SizeLabel", size),
            QString::fromStdString(
                FormatLanguageWord(messages(), "Messages", refusal.message.key, refusal.message.args)),
            true};
}

void OptionsPage::AdjustTileProportions() {
    QSpinBox* width = ui_->Spin_TileResolution;
    QSpinBox* height = ui_->Spin_TileResolution_2;
    const TileShape shape = Shape();
    const ShapeProportion proportion = Proportion(shape);
    const int64_t w = SpinValue(width);
    // The arrows step through the shape's widths; the smallest tile is the shape's.
    width->setSingleStep(proportion.minWidth);
    width->setMinimum(proportion.minWidth);
    height->setMinimum(proportion.minHeight);
    // Setting a value fires the fields' change events, which run this again from inside;
    // with the values in proportion by then, that inner run changes nothing.
    SetSpinValue(width, WholeUnitWidth(w, shape));
    SetSpinValue(height, HeightForWidth(SpinValue(width), shape));
}

void OptionsPage::RefreshSizeAndGrid(bool drawGrid) {
    const WizardState& state = wizard().State();
    QLabel& figure = wizard().SizeFigure();
    // The render's own plan for the picture as chosen: what is red here is what the render
    // refuses or asks about.
    const RenderRequest request = Request();
    const PlannedRender planned =
        PlanRender(request, {state.inputWidth, state.inputHeight},
                   request.availableMemory ? request.availableMemory() : AvailableMemory());
    const SizeVerdict verdict = JudgeSize(planned);
    figure.setText(verdict.text);
    figure.setToolTip(verdict.hint);
    QPalette palette = figure.palette();
    palette.setColor(QPalette::WindowText, verdict.tooLarge ? Qt::red : Qt::black);
    figure.setPalette(palette);

    const GridSize grid = std::visit([](const auto& plan) { return plan.grid; }, planned);
    if (!drawGrid || !state.previewBitmap || grid.Columns == 0 || grid.Rows == 0) return;
    Bitmap copy = *state.previewBitmap;
    const int blockWidth = copy.Width() / grid.Columns;
    const int blockHeight = copy.Height() / grid.Rows;
    if (blockWidth == 0 || blockHeight == 0) return;
    Pixelate(copy, blockWidth, blockHeight);
    PreviewView& preview = wizard().Preview();
    Bitmap fitted;
    if (FitIntoBox(copy, fitted, preview.Width(), preview.Height())) preview.Show(fitted);
}

TileShape OptionsPage::Shape() const {
    if (ui_->Radio_Options_FormatType_Landscape->isChecked()) return TileShape::Landscape;
    if (ui_->Radio_Options_FormatType_Portrait->isChecked()) return TileShape::Portrait;
    return TileShape::Square;
}

int64_t OptionsPage::TileCount() const {
    return SpinValue(ui_->Spin_TileCount);
}

RenderRequest OptionsPage::Request() const {
    const WizardState& state = wizard().State();
    RenderRequest request;
    request.inputPath = state.inputPath;
    request.inputWidth = state.inputWidth;
    request.inputHeight = state.inputHeight;
    request.outputPath = state.outputPath;
    request.databaseFolder = state.databaseFolder;
    request.databaseNames = state.mosaicDatabases;
    request.tileCount = static_cast<int32_t>(TileCount());
    request.tileWidth = static_cast<int32_t>(SpinValue(ui_->Spin_TileResolution));
    request.tileHeight = static_cast<int32_t>(SpinValue(ui_->Spin_TileResolution_2));
    request.useLimit = static_cast<int32_t>(SpinValue(ui_->Spin_MaxCount));
    request.shape = Shape();
    request.sourcesTable = state.sourcesTable;
    request.losslessCopyFolder = UserCacheFolder();  // a JPEG's pixels for the cross-fade
    // The memory the size figure was judged by.
    if (wizard().Services().availableMemory) request.availableMemory = wizard().Services().availableMemory;
    ApplyPrintAndLikeness(request);
    request.bands.tileStore = state.tileCache.get();
    request.bands.quickDecode = ui_->CheckBox_Options_QuickDecode->isChecked();
    return request;
}

QSpinBox& OptionsPage::TileCountField() const {
    return *ui_->Spin_TileCount;
}

QSpinBox& OptionsPage::TileWidthField() const {
    return *ui_->Spin_TileResolution;
}

QSpinBox& OptionsPage::MaxCountField() const {
    return *ui_->Spin_MaxCount;
}

QCheckBox& OptionsPage::QuickDecodeBox() const {
    return *ui_->CheckBox_Options_QuickDecode;
}

}  // namespace pixadra
