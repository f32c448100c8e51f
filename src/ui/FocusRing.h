#pragma once
// A ring inside a push button while it has the keyboard's focus. The window's style draws the
// default button ("Weiter", which Enter presses) with the same frame as a focused one, so the
// focus on it would not show.
class QPushButton;

namespace pixadra {

void ShowFocusRing(QPushButton& button);

}  // namespace pixadra
