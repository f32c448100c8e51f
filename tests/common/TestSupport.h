#pragma once
// Helpers shared by the test suites: a fresh engine session, temporary folders, scripted
// dialog answers and a recorder of progress updates.
#include <deque>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "common/Scratch.h"
#include "engine/session/Session.h"
#include "imaging/TileShape.h"
#include "support/ByteSink.h"
#include "support/Dialogs.h"
#include "support/Progress.h"

namespace pixadra::testing {

// Answers dialogs from a script and records every request. Made with a session's messages, it is
// their presenter for its lifetime; made without, it waits to be handed to a window.
class ScriptedDialogs : public DialogPresenter {
  public:
    ScriptedDialogs() = default;
    explicit ScriptedDialogs(Messages& messages);
    ~ScriptedDialogs() override;
    ScriptedDialogs(const ScriptedDialogs&) = delete;
    ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;
    void Answer(ModalResult result) { answers_.push_back(result); }
    ModalResult Present(const DialogRequest& request) override;
    void PresentPlain(const std::string& text) override;

    std::vector<DialogRequest> requests;
    std::vector<std::string> plainMessages;

  private:
    std::deque<ModalResult> answers_;
    Messages* messages_ = nullptr;  // whose presenter this is
    DialogPresenter* previous_ = nullptr;
};

// Records the bar positions and label texts in order.
class ProgressRecorder : public ProgressBar, public ProgressLabel {
  public:
    int Position() const override { return position_; }
    void SetPosition(int percent) override {
        position_ = percent;
        positions.push_back(percent);
    }
    void SetText(const std::string& text) override { labels.push_back(text); }
    Progress Outputs() {
        return Progress{this, this, [this] { ++eventPasses; }};
    }

    std::vector<int> positions;
    std::vector<std::string> labels;
    int eventPasses = 0;

  private:
    int position_ = 0;
};

// A sink that takes `limit` bytes in all, then fails like a full disk.
class FailingSink : public ByteSink {
  public:
    explicit FailingSink(std::size_t limit) : limit_(limit) {}
    void Write(const void* data, std::size_t size) override;

  private:
    std::size_t limit_;
    std::size_t written_ = 0;
};

// Path of a file in ../shared/testdata, or empty when that folder is absent.
std::string TestDataPath(const std::string& relative);
bool HasTestData();

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFileText(const std::string& path);

// The id of a child process that has ended and been reaped, so no live process has it (until
// the system hands it out again); empty when no child could be made.
std::string ExitedProcessId();

}  // namespace pixadra::testing

namespace pixadra {
// Test messages name a shape, a dialog kind or a result by its code ("shape 2").
std::ostream& operator<<(std::ostream& out, TileShape shape);
std::ostream& operator<<(std::ostream& out, DialogKind kind);
std::ostream& operator<<(std::ostream& out, ModalResult result);
}  // namespace pixadra
