// Runs every registered test class of the wizard on Qt's offscreen platform, with the
// settings in a temporary folder and German number formats.
#include <QApplication>
#include <QLocale>
#include <QTemporaryDir>
#include <QtTest>

#include "MovieFrameSource.h"
#include "UiTestSupport.h"
#include "support/Language.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    pixadra::MovieFrameSource::ChooseBackend();
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // PIXADRA_UI_TESTS=WalkThroughTest,DialogTest runs only those classes.
    const QStringList only = qEnvironmentVariable("PIXADRA_UI_TESTS").split(',', Qt::SkipEmptyParts);
    int failed = 0;
    QStringList ran;
    for (const auto& make : pixadra::uitest::TestRegistry()) {
        auto test = make();
        const QString name = QString::fromLatin1(test->metaObject()->className()).section("::", -1);
        if (!only.isEmpty() && !only.contains(name)) continue;
        ran << name;
        failed += QTest::qExec(test.get(), argc, argv) != 0 ? 1 : 0;
    }
    // A misspelt or removed class must not pass as a run with nothing in it.
    for (const QString& name : only) {
        if (ran.contains(name)) continue;
        qCritical("No wizard test class is called %s", qPrintable(name));
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
