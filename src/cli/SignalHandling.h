#pragma once
// Ctrl-C during long work (adding, rendering, cross-fading): the first one sets the session's
// cancel flag, so the work stops soon and leaves the files whole (the adding before its next
// picture, a render or cross-fade without writing anything); a second one ends the program at once.
#include <atomic>

namespace pixadra::cli {

// Installs the handler for SIGINT, which sets `cancel`, until RestoreInterruptHandler().
void InstallInterruptHandler(std::atomic<bool>& cancel);
void RestoreInterruptHandler();

// Keeps the handler installed for as long as it lives.
class InterruptScope {
  public:
    explicit InterruptScope(std::atomic<bool>& cancel) { InstallInterruptHandler(cancel); }
    ~InterruptScope() { RestoreInterruptHandler(); }
    InterruptScope(const InterruptScope&) = delete;
    InterruptScope& operator=(const InterruptScope&) = delete;
};

}  // namespace pixadra::cli
