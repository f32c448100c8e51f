// What the application gives every window: the window's font and the Pixadra icon for message
// boxes and file dialogs, and Qt's own texts in the language file's language.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTranslator>
#include <QtTest>
#include <memory>

#include "ApplicationSetup.h"
#include "UiTestSupport.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// The visible texts of a widget tree's labels and buttons, without mnemonics.
QStringList VisibleTexts(const QWidget& root) {
    QStringList texts;
    // Labels come before buttons in the list, and removing "&" lets "&Öffnen" compare as "Öffnen".
    for (const QLabel* label : root.findChildren<QLabel*>()) texts << label->text().remove('&');
    for (const QAbstractButton* button : root.findChildren<QAbstractButton*>())
        texts << button->text().remove('&');
    return texts;
}

// Puts back what SetUpApplication changes, so the other tests run as before.
class ApplicationStateScope {
  public:
    // The font and icon are captured when the scope is made, so it must be created before
    // SetUpApplication changes them.
    ApplicationStateScope() : font_(QApplication::font()), icon_(QApplication::windowIcon()) {}
    // The restore runs on scope exit, even when a failing QCOMPARE returns early from the test
    // slot.
    ~ApplicationStateScope() {
        QApplication::setFont(font_);
        QApplication::setWindowIcon(icon_);
    }

  private:
    QFont font_;
    QIcon icon_;
};

}  // namespace

// Each private slot is one QtTest test function.
class ApplicationTest : public QObject {
    Q_OBJECT

  private slots:
    void dialogsTakeTheWindowsFontAndIcon() {
        ApplicationStateScope restore;
        // The whole application is configured here, so the dialogs built below take their font and
        // icon from it.
        SetUpApplication(*qApp);
        Sandbox sandbox;
        Harness h(sandbox);
        QMessageBox box(QMessageBox::Information, "Pixadra", "text", QMessageBox::Ok, h.window.get());
        QFileDialog fileDialog(h.window.get());
        for (QWidget* dialog : {static_cast<QWidget*>(&box), static_cast<QWidget*>(&fileDialog)}) {
            QCOMPARE(dialog->font().family(), h.window->font().family());
            // Family and pixel size must both match the window, so the dialog's text is set in the
            // same font at the same size.
            QCOMPARE(dialog->font().pixelSize(), h.window->font().pixelSize());
            QVERIFY(!dialog->windowIcon().isNull());
            // Equal cache keys mean the dialog shows the very icon the application was given, not
            // merely one that looks alike.
            QCOMPARE(dialog->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
        }
        QCOMPARE(h.window->windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
    }

    void theBuiltInIconHasEverySize() {
        // Without the installed theme icon, the window carries the PNGs built from the SVG.
        const QIcon icon = ApplicationIcon();
        QVERIFY(!icon.isNull());
        // When the desktop theme has an icon under the app id, the icon may come from the theme
        // with its own sizes, so the built-in sizes are checked only when it is absent.
        if (!QIcon::hasThemeIcon(QStringLiteral(PIXADRA_APP_ID))) {
            for (int side : {16, 32, 48, 256}) {
                QVERIFY2(icon.availableSizes().contains(QSize(side, side)),
                         qPrintable(QString::number(side)));
            }
        }
    }

    void fileDialogsAndContextMenusSpeakGerman() {
        const QString locale =
            QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Other", "Locale"));
        // The language file's Other/Locale word chooses which Qt translation is loaded; the
        // shipped file says "de".
        QCOMPARE(locale, QStringLiteral("de"));
        const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (!QFileInfo::exists(folder + "/qtbase_de.qm")) {
            QSKIP(qPrintable("Qt's German translations are not installed (" + folder +
                             "/qtbase_de.qm; Debian package qt6-translations-l10n)"));
        }
        // The translator must stay alive while it is installed; unique_ptr deletes it when the
        // test ends.
        std::unique_ptr<QTranslator> translator(InstallQtTranslations(*qApp, locale));
        QVERIFY(translator);

        // The program's own picture dialog, as "Öffnen" on the file page opens it.
        Sandbox sandbox;
        QWidget parent;
        QtFileChooser chooser(&parent);
        QStringList texts;
        // OpenPicture runs the dialog modally in its own event loop. This zero-delay timer fires
        // inside that loop, reads the texts and rejects the dialog, so OpenPicture returns without
        // a path.
        QTimer::singleShot(0, [&texts] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // If no file dialog is active, texts stays empty and the checks below fail, listing
            // nothing.
            if (!dialog) return;
            texts = VisibleTexts(*dialog);
            dialog->reject();
        });
        QVERIFY(!chooser.OpenPicture(sandbox.root.Path()).has_value());
        for (const char* german : {"Suchen in:", "Dateiname:", "Dateien des Typs:", "Öffnen", "Abbrechen"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(german)), qPrintable(texts.join(" | ")));
        }

        QLineEdit edit;
        // createStandardContextMenu hands the caller a menu it must delete itself.
        std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << action->text().remove('&').section('\t', 0, 0);
        for (const char* german : {"Kopieren", "Einfügen", "Alles auswählen"}) {
            QVERIFY2(entries.contains(QString::fromUtf8(german)), qPrintable(entries.join(" | ")));
        }
        // Removing the translator leaves Qt's texts untranslated for the tests that run after this
        // one.
        QCoreApplication::removeTranslator(translator.get());
    }
};

PIXADRA_UI_TEST(ApplicationTest);

}  // namespace pixadra::uitest

#include "ApplicationTest.moc"
