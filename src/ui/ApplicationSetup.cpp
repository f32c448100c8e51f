/*
 * Sets the Qt application's name, desktop file name, style, default font and icon, and installs
 * Qt's own translations. SetUpApplication and InstallQtTranslations both need an existing
 * QApplication.
 */
#include "ApplicationSetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace pixadra {

QFont WindowFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QIcon ApplicationIcon() {
    QIcon builtIn;
    // Built-in icons come from Qt resources in eight sizes. QIcon::fromTheme prefers the desktop
    // theme's icon named by the app id and uses these only as the fallback.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        builtIn.addFile(QStringLiteral(":/icons/%1/" PIXADRA_APP_ID ".png").arg(size), QSize(size, size));
    }
    return QIcon::fromTheme(QStringLiteral(PIXADRA_APP_ID), builtIn);
}

void SetUpApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("Pixadra"));
    QGuiApplication::setDesktopFileName(QStringLiteral(PIXADRA_APP_ID));
    QApplication::setStyle(QStringLiteral("Fusion"));
    // The application default is 11-pixel regular Arial, the same helper that windows use for
    // their fonts.
    QApplication::setFont(WindowFont(11, false));
    app.setWindowIcon(ApplicationIcon());
}

QTranslator* InstallQtTranslations(QApplication& app, const QString& localeName) {
    // Parented to app, the translator is deleted with it. If loading the "qtbase_" file for the
    // locale from Qt's translations folder or installing it fails, it is deleted at once and null
    // is returned.
    auto* translator = new QTranslator(&app);
    if (!translator->load(QLocale(localeName), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

}  // namespace pixadra
