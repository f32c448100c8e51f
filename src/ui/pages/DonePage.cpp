/*
 * Fills the last page on each entry from the wizard's state: the mosaic's path (or its zoom page
 * when DeepZoomPagePath gives one), open buttons enabled only for a file and folder that exist,
 * the finished preview or a cleared one, and the likeness rating with its advice. The buttons open
 * the mosaic or its folder through the wizard's openUrl service. Enter strips the shared "Weiter"
 * button of its arrow and relabels it, so both ways out of this page other than closing, Back and
 * ChangeOptions, first call RestoreNextButton. Next closes the window and returns no page.
 */
#include "pages/DonePage.h"

#include <QUrl>

#include "ApplicationSetup.h"
#include "Artwork.h"
#include "PathShortening.h"
#include "PreviewView.h"
#include "WizardState.h"
#include "imaging/deepzoom/DeepZoomStaging.h"
#include "pages/PageOrder.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "ui_DonePage.h"

namespace pixadra {

DonePage::DonePage(QWidget* parent) : WizardPage(parent), ui_(std::make_unique<Ui::DonePage>()) {
    ui_->setupUi(this);
    ui_->Image_Done->setPixmap(artwork::DonePicture(ui_->Image_Done->size()));
    ui_->Label_Done_File->setFont(WindowFont(11, true));
    ui_->Btn_Done_OpenMosaic->setIcon(artwork::ButtonGlyph(artwork::Glyph::Open));
    ui_->Btn_Done_OpenFolder->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));
    ui_->Btn_Done_ChangeOptions->setIcon(artwork::ButtonGlyph(artwork::Glyph::Prev));
    ui_->Label_Done_Likeness->setFont(WindowFont(11, true));
    connect(ui_->Btn_Done_OpenMosaic, &QPushButton::clicked, this, [this] { Open(mosaic_); });
    connect(ui_->Btn_Done_OpenFolder, &QPushButton::clicked, this, [this] { Open(FolderOf(mosaic_)); });
    connect(ui_->Btn_Done_ChangeOptions, &QPushButton::clicked, this, [this] { ChangeOptions(); });
}

DonePage::~DonePage() = default;

void DonePage::Open(const std::string& path) {
    const auto& openUrl = wizard().Services().openUrl;
    // An unset openUrl service makes the click do nothing.
    if (openUrl) openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void DonePage::Enter() {
    // The mosaic by its name (the whole path in the tooltip), to be opened from here.
    // A zoomable mosaic is opened through its page.
    mosaic_ = wizard().State().outputPath;
    if (const std::string page = DeepZoomPagePath(mosaic_); !page.empty()) mosaic_ = page;
    const QString path = QString::fromStdString(mosaic_);
    QLabel& label = *ui_->Label_Done_File;
    label.setText(ShortenPath(path, label.fontMetrics(), label.width()));
    label.setToolTip(path);
    ui_->Btn_Done_OpenMosaic->setText(Word("Other", "DoneOpenMosaic"));
    ui_->Btn_Done_OpenFolder->setText(Word("Other", "DoneOpenFolder"));
    ui_->Btn_Done_ChangeOptions->setText(Word("Other", "DoneChangeOptions"));
    // Checked on every entry, so a mosaic or folder removed since the render is not offered.
    ui_->Btn_Done_OpenMosaic->setEnabled(FileExists(mosaic_));
    ui_->Btn_Done_OpenFolder->setEnabled(FolderExists(FolderOf(mosaic_)));
    // The finished mosaic as its file shows it; without one (not readable) the preview shows
    // the program's picture rather than an empty frame.
    const Bitmap& finished = wizard().State().mosaicPreview;
    // An empty bitmap here follows, for example, an unreadable render, where the options page
    // stores an empty Bitmap before leading here.
    if (finished.Empty()) {
        wizard().Preview().Clear();
    } else {
        wizard().Preview().Show(finished);
    }
    QPushButton& next = wizard().NextButton();
    next.setText(Word("Const", "Close"));
    // "Beenden" leads nowhere further, so it drops the forward arrow.
    next.setIcon(QIcon());
    ShowLikeness();
}

void DonePage::ShowLikeness() {
    // In words on a scale, the figures in the tooltip, and what would raise it.
    const WizardState& state = wizard().State();
    // An empty summary means the render measured nothing; then both likeness labels stay hidden
    // whatever the rating and advice hold.
    const bool measured = !state.likenessSummary.empty();
    const std::string& rating = state.likenessRating;
    // The rating is wrapped in LikenessBeforeFade only when it was measured and a cross-fade
    // changed the mosaic afterwards; otherwise it is shown as it stands.
    const std::string line = measured && state.fadedSinceRender
                                 ? FormatLanguageWord(messages(), "Other", "LikenessBeforeFade", {rating})
                                 : rating;
    QLabel& likeness = *ui_->Label_Done_Likeness;
    likeness.setText(QString::fromStdString(line));
    likeness.setToolTip(QString::fromStdString(state.likenessSummary));
    likeness.setVisible(measured);
    ui_->Label_Done_LikenessAdvice->setText(QString::fromStdString(state.likenessAdvice));
    ui_->Label_Done_LikenessAdvice->setToolTip(QString::fromStdString(state.likenessSummary));
    // The advice label shows only with a measurement and some advice, so an empty advice leaves no
    // blank line.
    ui_->Label_Done_LikenessAdvice->setVisible(measured && !state.likenessAdvice.empty());
}

void DonePage::ChangeOptions() {
    wizard().RunHandler([this] {
        // Restored before the options page shows, since this way out bypasses Back.
        RestoreNextButton();
        wizard().ShowPage(PageId::Options);
    });
}

void DonePage::RestoreNextButton() {
    QPushButton& next = wizard().NextButton();
    next.setText(Word("Const", "Next"));
    next.setIcon(artwork::ButtonGlyph(artwork::Glyph::Next));
}

std::optional<PageId> DonePage::Next() {
    // The window closes and no page is returned to go to.
    wizard().CloseWindow();
    return std::nullopt;
}

std::optional<PageId> DonePage::Back() {
    // Restored before leaving, as Enter replaced the text and arrow of the button every page
    // shares.
    RestoreNextButton();
    return PageBefore(PageId::Done, wizard().State());
}

}  // namespace pixadra
