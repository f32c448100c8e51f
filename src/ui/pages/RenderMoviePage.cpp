#include "pages/RenderMoviePage.h"

#include <QFile>
#include <QTimer>

#include "Artwork.h"
#include "MovieFrameSource.h"
#include "PreviewView.h"
#include "SpinValue.h"
#include "engine/adding/AddPictures.h"
#include "engine/session/Session.h"
#include "imaging/Resampling.h"
#include "pages/DBAddPage.h"
#include "pages/DBWelcomePage.h"
#include "support/Dialogs.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
#include "ui_RenderMoviePage.h"

namespace pixadra {
namespace {

// Clears the grab-busy flag however a tick ends.
class GrabBusyScope {
  public:
    explicit GrabBusyScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~GrabBusyScope() { flag_ = false; }
    GrabBusyScope(const GrabBusyScope&) = delete;
    GrabBusyScope& operator=(const GrabBusyScope&) = delete;

  private:
    bool& flag_;
};

}  // namespace

RenderMoviePage::RenderMoviePage(QWidget* parent)
    : WizardPage(parent), ui_(std::make_unique<Ui::RenderMoviePage>()) {
    ui_->setupUi(this);
    ui_->Btn_RenderMovie_Open->setIcon(artwork::ButtonGlyph(artwork::Glyph::Film));
    ui_->Btn_RenderMovie_Play->setIcon(artwork::ButtonGlyph(artwork::Glyph::Play));
    ui_->Btn_RenderMovie_Stop->setIcon(artwork::ButtonGlyph(artwork::Glyph::Stop));
    movie_ = new MovieFrameSource(this);
    ui_->VideoWindow->setSource(movie_);
    Timer_SnapShot = new QTimer(this);
    Timer_SnapShot->setObjectName(QStringLiteral("Timer_SnapShot"));
    connect(Timer_SnapShot, &QTimer::timeout, this, [this] { GrabFrame(); });
    connect(ui_->Btn_RenderMovie_Open, &QPushButton::clicked, this, [this] { OpenMovie(); });
    connect(ui_->Btn_RenderMovie_Play, &QPushButton::clicked, this, [this] { Play(); });
    connect(ui_->Btn_RenderMovie_Stop, &QPushButton::clicked, this, [this] { Stop(); });
}

RenderMoviePage::~RenderMoviePage() = default;

void RenderMoviePage::Attach(Wizard& wizard, const DBWelcomePage& choice, const DBAddPage& adding) {
    WizardPage::Attach(wizard);
    choice_ = &choice;
    adding_ = &adding;
}

std::optional<PageId> RenderMoviePage::Next() {
    wizard().Preview().Clear();
    return PageId::File;
}

std::optional<PageId> RenderMoviePage::Back() {
    wizard().Preview().Clear();
    return PageId::DBWelcome;
}

void RenderMoviePage::OpenMovie() {
    wizard().RunHandler([this] {
        DialogFolder& dialog = wizard().State().movieDialog;
        const auto chosen = wizard().Services().files->OpenMovie(dialog.initialFolder);
        if (!chosen) return;
        dialog.lastChosen = *chosen;
        dialog.initialFolder = FolderOf(*chosen);
        // A fresh player for every movie; whether the file plays shows only at the first grab.
        movie_->open(QFile::decodeName(QByteArray::fromStdString(*chosen)));
    });
}

void RenderMoviePage::Play() {
    wizard().RunHandler([this] {
        // While frames are taken, only Stop leads anywhere.
        wizard().NextButton().setEnabled(false);
        wizard().BackButton().setEnabled(false);
        ui_->Btn_RenderMovie_Stop->setEnabled(true);
        ui_->Btn_RenderMovie_Play->setEnabled(false);
        ui_->Btn_RenderMovie_Open->setEnabled(false);
        ui_->Spin_RenderMovie_1->setEnabled(false);
        movie_->play();
        // The interval is fixed here; the first grab comes one interval after the start.
        Timer_SnapShot->setInterval(static_cast<int>(SpinValue(ui_->Spin_RenderMovie_1)) * 1000);
        grabBusy_ = false;
        Timer_SnapShot->start();
    });
}

void RenderMoviePage::Stop() {
    wizard().RunHandler([this] {
        Timer_SnapShot->stop();
        movie_->stop();
        wizard().NextButton().setEnabled(true);
        wizard().BackButton().setEnabled(true);
        ui_->Btn_RenderMovie_Stop->setEnabled(false);
        ui_->Btn_RenderMovie_Play->setEnabled(true);
        ui_->Btn_RenderMovie_Open->setEnabled(true);
        ui_->Spin_RenderMovie_1->setEnabled(true);
    });
}

void RenderMoviePage::GrabFrame() {
    // A tick between closing the window and the end of the event loop has nothing left to add to.
    if (grabBusy_ || wizard().ResourcesReleased()) return;
    // Held until the error box of a failed store is closed: no tick starts under the modal box,
    // while the timer stays on for the next one.
    GrabBusyScope busy(grabBusy_);
    wizard().RunHandler([this] {
        Bitmap frame;
        if (!movie_->grab(frame)) {
            // Stop first: with the timer off, the warning comes once.
            Stop();
            ShowLanguageDialog(messages(), MessageText("CanNotGrab"), DialogKind::Warning, DialogButtons::Ok);
            return;
        }
        // After the movie's end, or while it stands still, the player keeps handing out its last
        // frame: a frame already stored is not stored again.
        const uint64_t frameNumber = movie_->newestFrameNumber();
        if (frameNumber == lastStoredFrame_) return;
        PreviewView& preview = wizard().Preview();
        Bitmap fitted;
        preview.Show(FitIntoBox(frame, fitted, preview.Width(), preview.Height()) ? fitted : frame);

        // Read afresh: the database and the resolution come from other pages' controls.
        const long double resolution = adding_->Resolution();
        // A frame refused for its size may be stored at a later tick, after the resolution changed.
        if (AddPicture(session(), frame, wizard().State().movieDialog.lastChosen,
                       choice_->TargetDataBasePath(), Trunc(resolution * resolution), false, &preview,
                       Trunc((resolution / 2) * (resolution / 2)))) {
            lastStoredFrame_ = frameNumber;
        }
    });
}

QSpinBox& RenderMoviePage::IntervalField() const {
    return *ui_->Spin_RenderMovie_1;
}

}  // namespace pixadra
