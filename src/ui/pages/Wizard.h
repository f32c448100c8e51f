#pragma once
// What a page may ask of the window around it: the session and the user's choices so far, the
// services, the controls that all pages share (the preview, the size figure, the gauge, "Weiter",
// "Zurück" and "Abbrechen"), and the window's own operations. TPixadra_Main is the one wizard.
#include <QPushButton>
#include <functional>
#include <string>

#include "WizardServices.h"
#include "WizardState.h"
#include "pages/PageId.h"
#include "support/Progress.h"

class QLabel;

namespace pixadra {

class PreviewView;
struct Session;

class Wizard {
  public:
    virtual Session& EngineSession() = 0;
    virtual WizardState& State() = 0;
    virtual const WizardServices& Services() const = 0;

    virtual PreviewView& Preview() = 0;     // Image_Preview
    virtual QLabel& SizeFigure() = 0;       // Label_PictureSize, the finished mosaic's size
    virtual QPushButton& NextButton() = 0;  // "Weiter"
    virtual QPushButton& BackButton() = 0;  // "Zurück"
    virtual QPushButton& CancelButton() = 0;
    // Gauge_Main and Label_Gauge, with an event pass after each change.
    virtual Progress Gauge() = 0;
    // What long work did, in Label_Gauge (the whole text in its tooltip) until the next "Weiter"
    // or "Zurück".
    virtual void ShowNote(const QString& note) = 0;

    virtual bool IsCurrent(PageId page) const = 0;
    // Prepares the page and shows it, as "Weiter" and "Zurück" do.
    virtual void ShowPage(PageId page) = 0;
    // "Weiter", for the keys that act as it.
    virtual void PressNext() = 0;
    // Disables "Weiter", "Zurück", the cross-fade's controls and the current page while long work
    // runs; nested calls count.
    virtual void SetBusy(bool busy) = 0;
    // Runs the handler of a page's control: an error it raises is shown in the error box, and
    // closing the window meanwhile waits for it to end.
    virtual void RunHandler(const std::function<void()>& handler) = 0;
    virtual void RefreshDataBaseLists() = 0;
    // The database choice changed where the adding page follows it: synchronising is offered
    // for an existing database and, when `adopted` (a name given as new that exists, or a
    // database a stopped run made), ticked.
    virtual void DatabaseChoiceChanged(bool adopted) = 0;
    // The adding resolution follows the database pictures go to: an existing one's own, which
    // cannot be changed, or else the user's (WizardState::addingResolution shows the outcome).
    virtual void FollowAddingTarget() = 0;
    // A new database that a stopped run made is an existing one from now on: the database page
    // chooses it as such.
    virtual void AdoptDatabase(const std::string& name) = 0;
    virtual void SaveToRegistry() = 0;
    virtual void CloseWindow() = 0;
    // The window has closed and let go of what the pages' work uses.
    virtual bool ResourcesReleased() const = 0;

  protected:
    ~Wizard() = default;
};

// SetBusy(true) now and SetBusy(false) at the end, also when an error passes.
class BusyScope {
  public:
    explicit BusyScope(Wizard& wizard) : wizard_(wizard) { wizard_.SetBusy(true); }
    ~BusyScope() { wizard_.SetBusy(false); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    Wizard& wizard_;
};

// "Abbrechen" shown (over "Zurück") while long work that it can stop runs; hidden at the end,
// also when an error passes.
class CancelButtonScope {
  public:
    explicit CancelButtonScope(Wizard& wizard) : button_(wizard.CancelButton()) { button_.show(); }
    ~CancelButtonScope() { button_.hide(); }
    CancelButtonScope(const CancelButtonScope&) = delete;
    CancelButtonScope& operator=(const CancelButtonScope&) = delete;

  private:
    QPushButton& button_;
};

}  // namespace pixadra
