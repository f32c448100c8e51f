#pragma once
// "pixadra --check-start": the wizard starts as always, and once the welcome page is shown it
// prints what it found on standard output and quits, so a script can check an installed
// program without a person at the screen (on Qt's offscreen platform, for instance).
#include <QString>

class QMessageBox;

namespace pixadra {

class TPixadra_Main;

bool StartupCheckRequested();

// Prints "language file: ...", "Qt translations: ...", "icon: ...", "page: ..." and "header: ..." once the
// window shows its welcome page and quits with 0; quits with 1 when that has not happened
// within 30 seconds.
void ArmStartupCheck(const TPixadra_Main& window, const QString& languageFile, bool qtTranslated);

// Closes the box as soon as it is shown, so the fatal message cannot wait for a click.
void AutoCloseForStartupCheck(QMessageBox& box);

}  // namespace pixadra
