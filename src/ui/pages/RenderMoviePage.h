#pragma once
// Adding frames of a movie: the player, and every few seconds its current frame into the database
// chosen on the database page, at the adding resolution, until Stop or a failed grab. Both come
// from the wizard's state at every grab.
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "pages/WizardPage.h"

class QSpinBox;
class QTimer;

namespace Ui {
class RenderMoviePage;
}

namespace pixadra {

class MovieFrameSource;

class RenderMoviePage : public WizardPage {
    Q_OBJECT

  public:
    explicit RenderMoviePage(QWidget* parent = nullptr);
    ~RenderMoviePage() override;
    // The adding resolution follows the database (Wizard::FollowAddingTarget); the movie's name
    // shows.
    void Enter() override;
    std::optional<PageId> Next() override;
    std::optional<PageId> Back() override;

    // The page's buttons and its timer (Btn_RenderMovie_Open, _Play, _Stop, and the snapshot
    // timer).
    void OpenMovie();
    void Play();
    void Stop();
    void GrabFrame();
    // Escape stops the playing movie.
    bool EscapePressed() override;

    // The seconds between two frames; the settings keep them.
    QSpinBox& IntervalField() const;

  private:
    // The movie's file name under the buttons, and whether it has come to its end.
    void ShowMovieName(bool ended);
    void MovieDoesNotPlay();
    void MovieEnded();
    // Whether to play: yes, unless the movie would start from its beginning into a database that
    // has its frames already and the user declines taking them again.
    bool TakeFramesAgainIfAsked();
    // The frames added from the opened movie, under the buttons.
    void ShowAddedCount();
    // The time codes of the opened movie taken into the target database.
    std::set<std::string>& TakenTimeCodes();

    std::unique_ptr<Ui::RenderMoviePage> ui_;
    MovieFrameSource* movie_ = nullptr;  // child of the page
    std::string openedMovie_;            // the file given to movie_
    QTimer* Timer_SnapShot = nullptr;
    uint64_t lastStoredFrame_ = 0;  // the movie's number of the frame stored last
    bool grabBusy_ = false;         // a tick is working; keeps a second one from starting meanwhile
    // By movie and database (joined by a line break): the time codes stored, each once.
    std::map<std::string, std::set<std::string>> taken_;
    int64_t added_ = 0;        // frames added from the opened movie
    bool countShown_ = false;  // the opened movie has been played
};

}  // namespace pixadra
