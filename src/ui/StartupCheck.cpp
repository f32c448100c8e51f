/*
 * Serves the --check-start run: a timer polls the window until its welcome page is current, prints
 * what the start-up found and quits, and message boxes are dismissed without a click.
 */
#include "StartupCheck.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QIcon>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>

#include "TPixadra_Main.h"

namespace pixadra {

bool StartupCheckRequested() {
    return QCoreApplication::arguments().contains(QStringLiteral("--check-start"));
}

void ArmStartupCheck(const TPixadra_Main& window, const QString& languageFile, bool qtTranslated) {
    auto* poll = new QTimer(qApp);
    auto* clock = new QElapsedTimer;
    clock->start();
    // Polled every 50 ms; the first tick that sees the welcome page or finds 30000 ms gone stops
    // the timer and deletes the clock, so the outcome runs once.
    QObject::connect(poll, &QTimer::timeout, [&window, languageFile, qtTranslated, poll, clock] {
        const bool welcome = window.IsCurrent(PageId::Welcome);
        if (!welcome && clock->elapsed() < 30000) return;
        poll->stop();
        delete clock;
        if (!welcome) {
            std::fprintf(stderr, "pixadra: the welcome page did not appear (page: \"%s\")\n",
                         qPrintable(window.CurrentLayer()));
            QCoreApplication::exit(1);
            return;
        }
        // No window icon reports "none"; otherwise a theme icon under the application id means the
        // theme supplied it.
        const char* icon = QApplication::windowIcon().isNull()                   ? "none"
                           : QIcon::hasThemeIcon(QStringLiteral(PIXADRA_APP_ID)) ? "from the icon theme"
                                                                                 : "built in";
        std::printf("language file: %s\nQt translations: %s\nicon: %s\npage: %s\nheader: %s\n",
                    qPrintable(languageFile), qtTranslated ? "loaded" : "none", icon,
                    qPrintable(window.CurrentLayer()),
                    qPrintable(window.findChild<QLabel*>(QStringLiteral("Label_Header"))->text()));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    poll->start(50);
}

void AutoCloseForStartupCheck(QMessageBox& box) {
    // Fires once the box's own event loop runs, and never if the box is destroyed first.
    QTimer::singleShot(0, &box, &QMessageBox::accept);
}

}  // namespace pixadra
