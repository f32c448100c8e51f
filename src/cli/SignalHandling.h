#pragma once
// Ctrl-C while pictures are added: the first one sets the session's cancel flag, so the adding
// stops before its next picture with the database intact; a second one ends the program at once.
#include <atomic>

namespace pixadra::cli {

// Installs the handler for SIGINT, which sets `cancel`, until RestoreInterruptHandler().
void InstallInterruptHandler(std::atomic<bool>& cancel);
void RestoreInterruptHandler();

}  // namespace pixadra::cli
