#pragma once
// The engine's messages and questions on standard error. Questions are answered from the
// command's --yes: with it the affirmative button (Yes, else OK, even where Enter would keep
// things and answer No), without it the safe one (what Escape presses). Installs itself as the session's
// dialog presenter for its lifetime.
#include <functional>
#include <string>

#include "support/Dialogs.h"

namespace pixadra::cli {

class CliDialogs : public DialogPresenter {
  public:
    // `beforeOutput` runs before anything is printed (it clears a drawn progress bar).
    CliDialogs(Messages& messages, bool answerYes, std::function<void()> beforeOutput = nullptr);
    ~CliDialogs() override;
    CliDialogs(const CliDialogs&) = delete;
    CliDialogs& operator=(const CliDialogs&) = delete;

    ModalResult Present(const DialogRequest& request) override;
    void PresentPlain(const std::string& text) override;

    // A question was answered No (or Cancel) because --yes was not given.
    bool DeclinedAQuestion() const { return declined_; }

  private:
    bool answerYes_;
    bool declined_ = false;
    std::function<void()> beforeOutput_;
    Messages& messages_;
    DialogPresenter* previous_;
};

}  // namespace pixadra::cli
