/*
 * Joins progress and dialogs: dialogs clear a drawn progress bar before printing, and --quiet
 * hands the engine no progress.
 */
#include "cli/Console.h"

namespace pixadra::cli {

Console::Console(Messages& messages, bool quiet, bool answerYes)
    : quiet_(quiet),
      progress_(StandardErrorIsTerminal()),
      dialogs_(messages, answerYes, [this] { progress_.ClearLine(); }) {}

Progress Console::Outputs() {
    return quiet_ ? Progress{} : progress_.Outputs();
}

}  // namespace pixadra::cli
