#pragma once
// What every window of the wizard shares through the application: its name on the desktop,
// style, font, icon, and Qt's own texts in the language file's language.
#include <QFont>
#include <QIcon>
#include <QString>

class QApplication;
class QTranslator;

namespace pixadra {

// Arial at a pixel size, as the window's texts are drawn (fontconfig gives Liberation Sans).
QFont WindowFont(int pixelSize, bool bold);

// The Pixadra icon from the desktop's icon theme, or the one built into the program.
QIcon ApplicationIcon();

// Name, desktop entry, style, the window's font (so message boxes and file dialogs match
// the window) and the icon (so every window and dialog carries it).
void SetUpApplication(QApplication& app);

// Loads Qt's own translations (qtbase: file dialogs, the buttons of message boxes, context
// menus) for a locale such as "de" from Qt's translations folder and installs them. Returns
// the installed translator, owned by the application, or nullptr when there is none for it.
QTranslator* InstallQtTranslations(QApplication& app, const QString& localeName);

}  // namespace pixadra
