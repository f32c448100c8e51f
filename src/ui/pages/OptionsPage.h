#pragma once
// The mosaic's tiles: how many, their shape and size, and how often one may be used. The page
// keeps the tile's width and height in the shape's proportion, shows the finished mosaic's size
// from the render's own plan (red, with the limit met, when the render would refuse it or ask
// about the memory) and the grid in the preview; "Weiter" renders.
#include <QString>
#include <memory>

#include "engine/render/RenderJob.h"
#include "imaging/TileShape.h"
#include "pages/WizardPage.h"

class QCheckBox;
class QSpinBox;

namespace Ui {
class OptionsPage;
}

namespace pixadra {

class OptionsPage : public WizardPage {
    Q_OBJECT

  public:
    explicit OptionsPage(QWidget* parent = nullptr);
    ~OptionsPage() override;

    // Proportions, the size figure and the grid, as a change of the tile count brings them.
    void Enter() override;
    // Renders the mosaic, noting its tiles in the wizard's state for the cross-fade; the
    // cross-fade follows, or the last page when the preview failed.
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // After a change caused by `sender` ("Spin_TileCountChange"): the tile's proportions always;
    // the size figure only while this page shows, and the grid only when the tile count changed.
    // Errors end their step silently: the page never reports anything.
    void Refresh(const QObject* sender);
    // A tile width still being typed counts as entered, as when its field loses the focus.
    void TakeTypedWidth();

    // The tile shape chosen with the three radios ("FormatType").
    TileShape Shape() const;
    int64_t TileCount() const;
    // What the render job is asked to do: this page's values with the other pages' choices as
    // the wizard's state holds them.
    RenderRequest Request() const;

    // The fields whose values the settings keep.
    QSpinBox& TileCountField() const;
    QSpinBox& TileWidthField() const;
    QSpinBox& MaxCountField() const;
    // Stored tiles decoded at a reduced scale before they are scaled (BandOptions::quickDecode).
    QCheckBox& QuickDecodeBox() const;

    // --- Print size and likeness controls (OptionsPrintAndLikeness.cpp) ---
    // The print resolution the size in centimetres is shown at, and whether the file carries it
    // (off: the file's resolution header as without it, a BMP's 3780 pixels per metre).
    QSpinBox& DpiField() const;
    QCheckBox& StoreDpiBox() const;
    // No tile twice within this many cells; colour correction in percent; the best assignment
    // and, with it, every tile at least once.
    QSpinBox& MinDistanceField() const;
    QSpinBox& ColorCorrectionField() const;
    QCheckBox& BestAssignmentBox() const;
    QCheckBox& DetailMatchingBox() const;
    QCheckBox& EveryTileOnceBox() const;

  private:
    void ConnectPrintAndLikeness();
    // The mosaic's size in centimetres at the chosen resolution; empty while there is no grid.
    void RefreshPrintSize();
    // The print resolution and the likeness controls into the request; the likeness is always
    // measured, for the last page's summary.
    void ApplyPrintAndLikeness(RenderRequest& request) const;
    // The last page's likeness of the render: its figures, a rating in words and which options
    // would raise it; empty without figures.
    void KeepLikenessSummary(const RenderResult& result, const RenderRequest& request);
    // --- end of print size and likeness controls ---

    // Tells which value was used where a typed one could not be (Label_Options_Taken).
    void SayWhatWasTaken();
    // Shows the note instead of Label_Options_7, or Label_Options_7 again when it is empty.
    void ShowTakenNote(const QString& note);
    void Refresh(bool onThePage, bool drawGrid);
    void AdjustTileProportions();
    void RefreshSizeAndGrid(bool drawGrid);
    // The size figure's text, its tip and whether it is red, from the render's plan: every
    // refusal and the memory question are red, with the limit they meet.
    struct SizeVerdict {
        QString text;
        QString hint;
        bool tooLarge = false;
    };
    SizeVerdict JudgeSize(const PlannedRender& planned) const;

    std::unique_ptr<Ui::OptionsPage> ui_;
    QString typedCount_;  // the text typed into a field since it last took a value
    QString typedWidth_;
};

}  // namespace pixadra
