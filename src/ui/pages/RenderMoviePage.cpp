#include "pages/RenderMoviePage.h"

#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "ApplicationSetup.h"
#include "Artwork.h"
#include "MovieFileTypes.h"
#include "MovieFrameSource.h"
#include "PreviewView.h"
#include "SpinValue.h"
#include "engine/adding/AddPictures.h"
#include "engine/session/Session.h"
#include "imaging/Resampling.h"
#include "pages/PageOrder.h"
#include "support/Dialogs.h"
#include "support/Language.h"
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

// Hours, minutes and seconds of a playing time: "00:01:12".
std::string ClockTime(int64_t milliseconds) {
    const int64_t seconds = std::max<int64_t>(milliseconds, 0) / 1000;
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    return text;
}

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
    // "Abspielen" only for a movie that plays: its first frame shows it does.
    connect(movie_, &MovieFrameSource::firstFrameShown, this, [this] {
        if (!Timer_SnapShot->isActive()) ui_->Btn_RenderMovie_Play->setEnabled(true);
    });
    connect(movie_, &MovieFrameSource::unplayable, this, [this] { MovieDoesNotPlay(); });
    connect(movie_, &MovieFrameSource::ended, this, [this] { MovieEnded(); });
    ui_->Label_RenderMovie_File->setFont(WindowFont(11, true));
}

RenderMoviePage::~RenderMoviePage() = default;

void RenderMoviePage::Enter() {
    // Frames go to an existing database at its own resolution.
    wizard().FollowAddingTarget();
    ShowMovieName(false);
    ShowAddedCount();
}

void RenderMoviePage::ShowMovieName(bool ended) {
    // The movie opened on this page, not one remembered from an earlier run.
    const std::string& movie = openedMovie_;
    QLabel& label = *ui_->Label_RenderMovie_File;
    if (movie.empty()) {
        label.setText("(" + Word("Const", "None") + ")");
        label.setToolTip(QString());
        return;
    }
    const QString text = QString::fromStdString(
        FormatLanguageWord(messages(), "Other", ended ? "MovieEnded" : "MovieOpened", {FileNameOf(movie)}));
    label.setText(label.fontMetrics().elidedText(text, Qt::ElideMiddle, label.width()));
    label.setToolTip(QString::fromStdString(movie));
}

void RenderMoviePage::MovieDoesNotPlay() {
    wizard().RunHandler([this] {
        if (Timer_SnapShot->isActive()) Stop();
        ui_->Btn_RenderMovie_Play->setEnabled(false);
        ShowLanguageDialog(messages(), MessageText("CanNotGrab"), DialogKind::Warning, DialogButtons::Ok);
    });
}

void RenderMoviePage::MovieEnded() {
    if (!Timer_SnapShot->isActive()) return;
    // The last frame is the movie's too; then the page stops, as the movie has.
    GrabFrame();
    Stop();
    ShowMovieName(true);
}

std::optional<PageId> RenderMoviePage::Next() {
    wizard().Preview().Clear();
    return PageId::File;
}

std::optional<PageId> RenderMoviePage::Back() {
    wizard().Preview().Clear();
    return PageBefore(PageId::RenderMovie, wizard().State());
}

void RenderMoviePage::OpenMovie() {
    wizard().RunHandler([this] {
        DialogFolder& dialog = wizard().State().movieDialog;
        const auto chosen =
            wizard().Services().files->OpenMovie(dialog.initialFolder, MovieFilters(messages()));
        if (!chosen) return;
        dialog.lastChosen = *chosen;
        dialog.initialFolder = FolderOf(*chosen);
        // A fresh player for every movie; "Abspielen" waits for its first frame.
        ui_->Btn_RenderMovie_Play->setEnabled(false);
        openedMovie_ = *chosen;
        movie_->open(QFile::decodeName(QByteArray::fromStdString(*chosen)));
        ShowMovieName(false);
        added_ = 0;
        countShown_ = false;
        ShowAddedCount();
    });
}

void RenderMoviePage::Play() {
    wizard().RunHandler([this] {
        if (!TakeFramesAgainIfAsked()) return;
        countShown_ = true;
        ShowAddedCount();
        // While frames are taken, only Stop leads anywhere.
        wizard().NextButton().setEnabled(false);
        wizard().BackButton().setEnabled(false);
        ui_->Btn_RenderMovie_Stop->setEnabled(true);
        ui_->Btn_RenderMovie_Play->setEnabled(false);
        ui_->Btn_RenderMovie_Open->setEnabled(false);
        ui_->Spin_RenderMovie_1->setEnabled(false);
        movie_->play();
        ShowMovieName(false);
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
        ui_->Btn_RenderMovie_Play->setEnabled(movie_->playable());
        ui_->Btn_RenderMovie_Open->setEnabled(true);
        ui_->Spin_RenderMovie_1->setEnabled(true);
    });
}

bool RenderMoviePage::TakeFramesAgainIfAsked() {
    // Played anew from its beginning, the movie would give the frames it gave before. Continued
    // from where it stopped, it gives new ones only.
    std::set<std::string>& taken = TakenTimeCodes();
    if (taken.empty() || !movie_->startsFromTheBeginning()) return true;
    const std::string database = FileNameOf(wizard().State().AddTargetPath());
    if (AskBeforeDestroying(messages(), MessageText("MovieFramesTakenAgain",
                                                    {FileNameOf(openedMovie_), database,
                                                     std::to_string(taken.size())})) != ModalResult::Yes)
        return false;
    taken.clear();
    added_ = 0;
    return true;
}

std::set<std::string>& RenderMoviePage::TakenTimeCodes() {
    return taken_[openedMovie_ + "\n" + wizard().State().AddTargetPath()];
}

void RenderMoviePage::ShowAddedCount() {
    QLabel& label = *ui_->Label_RenderMovie_Count;
    label.setVisible(countShown_);
    label.setText(QString::fromStdString(
        FormatLanguageWord(messages(), "Other", "MovieFramesAdded", {std::to_string(added_)})));
}

bool RenderMoviePage::EscapePressed() {
    if (!ui_->Btn_RenderMovie_Stop->isEnabled()) return false;
    Stop();
    return true;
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

        // Read afresh: the database and the resolution are other pages' choices, which may have
        // changed since the last tick.
        const long double resolution = wizard().State().addingResolution;
        const std::string& movie = wizard().State().movieDialog.lastChosen;
        // The tile says which movie and when: "film.mp4 00:01:12". Each time code is taken once:
        // the tick after the movie's last frame, or its end, may meet a time code taken already.
        const std::string timeCode = ClockTime(movie_->newestFrameTimeMs());
        std::set<std::string>& taken = TakenTimeCodes();
        if (taken.count(timeCode)) return;
        const std::string description = FileNameOf(movie) + " " + timeCode;
        // A frame refused for its size may be stored at a later tick, after the resolution changed.
        if (AddPicture(session(), frame, movie, wizard().State().AddTargetPath(),
                       Trunc(resolution * resolution), false, &preview,
                       Trunc((resolution / 2) * (resolution / 2)), {}, description)) {
            lastStoredFrame_ = frameNumber;
            taken.insert(timeCode);
            ++added_;
            ShowAddedCount();
        }
    });
}

QSpinBox& RenderMoviePage::IntervalField() const {
    return *ui_->Spin_RenderMovie_1;
}

}  // namespace pixadra
