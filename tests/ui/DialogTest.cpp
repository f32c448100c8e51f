// Message boxes for the engine's questions, and the captions from the language file.
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QtTest>
#include <functional>

#include "MessageBoxPresenter.h"
#include "UiTestSupport.h"
#include "support/Language.h"
#include "support/Text.h"
namespace pixadra::uitest {
namespace {

// The user acts that ShowAndAct performs; ClickFirst and ClickSecond count buttons from the left
// as placed on screen, not in the order the box lists them.
enum class Act { ClickFirst, ClickSecond, Enter, Escape, CloseBox };

// What ShowAndAct records of the box it answered; filled only when a Seen is passed, with button
// captions from left to right.
struct Seen {
    QString title;
    QStringList buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Shows a dialog through the message-box presenter and acts on it as a user would.
int ShowAndAct(int kind, int buttons, Act act, Seen* seen = nullptr) {
    testing::TestSession session;
    MessageBoxPresenter presenter(session.messages);
    // The presenter is a local, so the session points at it only while this function runs;
    // ShowLanguageDialog below is the only call that uses it.
    session.messages.presenter = &presenter;
    // ShowLanguageDialog does not return until the box closes, so a 5 ms timer, firing inside the
    // box's modal loop, finds the box and acts on it.
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Until the box is up and visible the timer keeps polling; nothing is done to a widget
        // that is not yet shown.
        if (!box || !box->isVisible()) return;
        // Stopped before acting, so one box is answered exactly once even if its closing takes
        // several ticks.
        poll.stop();
        QList<QPushButton*> order;
        // Shown in a real box through MessageBoxPresenter, the question blocks in the box's modal
        // loop until a button, a key or the close box ends it, and ShowLanguageDialog then returns
        // a result code.
        for (QAbstractButton* b : box->buttons()) order << static_cast<QPushButton*>(b);
        // Sorting by x makes "first" and "second" follow the layout the style chose rather than
        // the box's internal list.
        std::sort(order.begin(), order.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
        if (seen) {
            seen->title = box->windowTitle();
            seen->icon = box->icon();
            for (QPushButton* b : order) seen->buttons << b->text();
        }
        switch (act) {
            case Act::ClickFirst:
                order.at(0)->click();
                break;
            case Act::ClickSecond:
                order.at(1)->click();
                break;
            case Act::Enter:
                QTest::keyClick(box, Qt::Key_Return);
                break;
            case Act::Escape:
                QTest::keyClick(box, Qt::Key_Escape);
                break;
            case Act::CloseBox:
                box->close();
                break;
        }
        // A key that presses nothing leaves the box open; close it so the test goes on.
        QTimer::singleShot(50, box, [box] { box->close(); });
    });
    // Started before the blocking call, since no code of this function runs again until the box is
    // closed.
    poll.start();
    // The tables give kinds, sets and results by their codes.
    const int result = static_cast<int>(ShowLanguageDialog(
        session.messages, "Frage?", static_cast<DialogKind>(kind), static_cast<DialogButtons>(buttons)));
    return result;
}

// The application styled as GNOME and Xfce lay out dialog buttons.
class GnomeButtonLayout : public QProxyStyle {
  public:
    // Only the dialog button layout is replaced; every other hint goes to the wrapped style
    // unchanged.
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout) return QDialogButtonBox::GnomeLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Installs the Gnome button layout for one test and, on destruction, brings back the style that
// was active by its name, or Fusion when that name no longer yields a style.
class GnomeStyleScope {
  public:
    GnomeStyleScope() : previous_(QApplication::style()->name()) {
        QApplication::setStyle(new GnomeButtonLayout);
    }
    ~GnomeStyleScope() {
        if (!QApplication::setStyle(previous_)) QApplication::setStyle(QStringLiteral("Fusion"));
    }

  private:
    QString previous_;
};

// The outcome of ShowAndType: captions left to right, whether every key reached a push button
// inside the box, and the returned code.
struct Typed {
    QStringList buttons;  // captions from left to right
    bool keysWentToAButton = true;
    int result = 0;
};

// Shows a dialog and types the keys as a keyboard does: each to the widget that has the focus.
Typed ShowAndType(int buttons, const QList<Qt::Key>& keys) {
    testing::TestSession session;
    MessageBoxPresenter presenter(session.messages);
    session.messages.presenter = &presenter;
    Typed typed;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The box must also be the active window, or the keys typed below would go to whatever
        // window held the focus before.
        if (!box || !box->isVisible() || QApplication::activeWindow() != box) return;
        poll.stop();
        QList<QAbstractButton*> order = box->buttons();
        std::sort(order.begin(), order.end(), [](QAbstractButton* a, QAbstractButton* b) {
            // Positions are mapped into window coordinates so buttons with different parents still
            // compare on one axis.
            return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x();
        });
        for (QAbstractButton* b : order) typed.buttons << b->text();
        for (Qt::Key key : keys) {
            QWidget* focus = QApplication::focusWidget();
            // Combined with the value so far, so a single key that lands outside the box's push
            // buttons makes the whole row fail.
            typed.keysWentToAButton =
                typed.keysWentToAButton && qobject_cast<QPushButton*>(focus) && focus->window() == box;
            // With no focus widget the key goes to the box itself, and the row then fails through
            // keysWentToAButton.
            QTest::keyClick(focus ? focus : box, key);
        }
        QTimer::singleShot(50, box, [box] { box->close(); });
    });
    poll.start();
    typed.result = static_cast<int>(ShowLanguageDialog(session.messages, "Frage?", DialogKind::Confirmation,
                                                       static_cast<DialogButtons>(buttons)));
    return typed;
}

}  // namespace

class DialogTest : public QObject {
    Q_OBJECT

  private slots:
    // Each row gives a button-set code, an act and the expected result code; in "No alone: Enter
    // presses nothing" Enter triggers no button, the delayed close in ShowAndAct shuts the box,
    // and the result is 2, the same code as the close-box rows.
    void resultsOfButtonsKeysAndCloseBox_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("act");
        QTest::addColumn<int>("expected");
        QTest::newRow("YesNo Yes") << 3 << int(Act::ClickFirst) << 6;
        QTest::newRow("YesNo No") << 3 << int(Act::ClickSecond) << 7;
        QTest::newRow("YesNo Enter") << 3 << int(Act::Enter) << 6;
        QTest::newRow("YesNo Escape") << 3 << int(Act::Escape) << 7;
        QTest::newRow("YesNo close box") << 3 << int(Act::CloseBox) << 2;
        QTest::newRow("OK OK") << 4 << int(Act::ClickFirst) << 1;
        QTest::newRow("OK Enter") << 4 << int(Act::Enter) << 1;
        QTest::newRow("OK Escape") << 4 << int(Act::Escape) << 1;
        QTest::newRow("OK close box") << 4 << int(Act::CloseBox) << 2;
        QTest::newRow("OKCancel Escape") << 12 << int(Act::Escape) << 2;
        QTest::newRow("OKCancel Enter") << 12 << int(Act::Enter) << 1;
        QTest::newRow("YesNoCancel Escape") << 11 << int(Act::Escape) << 2;
        QTest::newRow("YesCancel Enter") << 9 << int(Act::Enter) << 6;
        QTest::newRow("No alone: Enter presses nothing") << 2 << int(Act::Enter) << 2;
    }
    void resultsOfButtonsKeysAndCloseBox() {
        QFETCH(int, buttons);
        QFETCH(int, act);
        QFETCH(int, expected);
        // The kind is held at one code, because only the buttons and the act decide the result.
        QCOMPARE(ShowAndAct(3, buttons, static_cast<Act>(act)), expected);
    }

    void titleIconAndButtonsComeFromTheLanguageFile() {
        Seen seen;
        // Closing the box triggers none of its buttons, so only title, icon and captions are read
        // here.
        ShowAndAct(3, 11, Act::CloseBox, &seen);
        QCOMPARE(seen.title, QString::fromStdString(
                                 GetLanguageWord(testing::ProgramWords(), "Const", "dlg_confirmation")) +
                                 " - Pixadra 4.1.0");
        QCOMPARE(seen.icon, QMessageBox::Question);
        QCOMPARE(seen.buttons, (QStringList{"Ja", "Nein", "Abbrechen"}));
        Seen error;
        // A second kind with a one-button set shows the critical icon and a single OK.
        ShowAndAct(1, 4, Act::Enter, &error);
        QCOMPARE(error.icon, QMessageBox::Critical);
        QCOMPARE(error.buttons, QStringList{"OK"});
    }

    // Under the Gnome layout the captions must still read in the order listed, and Tab walks that
    // order: in "YesNo Tab Enter" the focus moves from "Ja" to "Nein", so Enter returns 7 instead
    // of 6.
    void buttonsKeepTheirOrderUnderAGnomeLayout_data() {
        QTest::addColumn<int>("buttons");
        QTest::addColumn<QList<Qt::Key>>("keys");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<int>("expected");
        const QStringList yesNo{"Ja", "Nein"};
        const QStringList yesNoCancel{"Ja", "Nein", "Abbrechen"};
        const QStringList okCancel{"OK", "Abbrechen"};
        using K = QList<Qt::Key>;
        QTest::newRow("YesNo Enter") << 3 << K{Qt::Key_Return} << yesNo << 6;
        QTest::newRow("YesNo Tab Enter") << 3 << K{Qt::Key_Tab, Qt::Key_Return} << yesNo << 7;
        QTest::newRow("YesNo Tab Space") << 3 << K{Qt::Key_Tab, Qt::Key_Space} << yesNo << 7;
        QTest::newRow("YesNo Escape") << 3 << K{Qt::Key_Escape} << yesNo << 7;
        QTest::newRow("YesNoCancel Tab Tab Enter")
            << 11 << K{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << yesNoCancel << 2;
        QTest::newRow("YesNoCancel Tab Enter") << 11 << K{Qt::Key_Tab, Qt::Key_Return} << yesNoCancel << 7;
        QTest::newRow("OKCancel Enter") << 12 << K{Qt::Key_Return} << okCancel << 1;
        QTest::newRow("OKCancel Tab Enter") << 12 << K{Qt::Key_Tab, Qt::Key_Return} << okCancel << 2;
        QTest::newRow("OK Enter") << 4 << K{Qt::Key_Return} << QStringList{"OK"} << 1;
    }
    void buttonsKeepTheirOrderUnderAGnomeLayout() {
        QFETCH(int, buttons);
        QFETCH(QList<Qt::Key>, keys);
        QFETCH(QStringList, order);
        QFETCH(int, expected);
        // Declared first so the Gnome layout is in force while the box is shown and is undone when
        // the test slot returns.
        GnomeStyleScope gnome;
        const Typed typed = ShowAndType(buttons, keys);
        QCOMPARE(typed.buttons, order);
        QVERIFY(typed.keysWentToAButton);
        QCOMPARE(typed.result, expected);
    }

    // An unknown set returns None at once; a box shown here would block, since no poller is
    // running to close it.
    void unknownButtonSetShowsNothing() {
        testing::TestSession session;
        MessageBoxPresenter presenter(session.messages);
        session.messages.presenter = &presenter;
        QCOMPARE(
            ShowLanguageDialog(session.messages, "x", DialogKind::Information, static_cast<DialogButtons>(5)),
            ModalResult::None);
    }

    // Keys in [Components] are matched regardless of case, values are trimmed but "#13#10" is kept
    // as written, and names of missing controls, controls of the wrong type or without a caption
    // prefix are passed over.
    void captionsComeFromAFreshReadInFileOrder() {
        Sandbox sandbox;
        Harness h(sandbox, false);
        auto* misfit = new QPushButton(h.c.Layer_Welcome);
        misfit->setObjectName("Label_Misfit");
        misfit->setText("unchanged");
        const std::string file = sandbox.root.File("Captions.lang");
        testing::WriteFile(file,
                           "[Components]\n"
                           "label_welcome_1=  Erste#13#10Zeile  \n"
                           "Label_Missing=nobody\n"
                           "Label_Misfit=not a label\n"
                           "Image_Preview=no prefix of ours\n"
                           "Btn_Next=Vorwärts\n"
                           "CHECKBOX_DBADD_SYNC=Abgleichen\n"
                           "Radio_ChooseSource_Movie=Film\n"
                           "Btn_Prev=erst\n"
                           "Btn_Prev=zweit\n"
                           "[Other]\n"
                           "Label_Welcome_2=not in Components\n");
        // Read before the language is set so the test can prove a key under [Other] changes
        // nothing.
        const QString welcome2 = h.c.Label_Welcome_2->text();
        h.window->SetLanguageFrom(file);
        QCOMPARE(h.c.Label_Welcome_1->text(), QString("Erste#13#10Zeile"));
        QCOMPARE(misfit->text(), QString("unchanged"));
        QCOMPARE(h.c.Image_Preview->text(), QString());
        QCOMPARE(h.c.Btn_Next->text(), QString("Vorwärts"));
        QCOMPARE(h.c.CheckBox_DBAdd_Sync->text(), QString("Abgleichen"));
        QCOMPARE(h.c.Radio_ChooseSource_Movie->text(), QString("Film"));
        QCOMPARE(h.c.Label_Welcome_2->text(), welcome2);
        // Values are found by key, so a repeated key gives its first value each time.
        QCOMPARE(h.c.Btn_Prev->text(), QString("erst"));
    }

    // A file that does not exist leaves every caption as it was, with no error raised.
    void missingLanguageFileChangesNoCaption() {
        Sandbox sandbox;
        Harness h(sandbox, false);
        const QString before = h.c.Label_Welcome_1->text();
        h.window->SetLanguageFrom(sandbox.root.File("nothing-here.lang"));
        QCOMPARE(h.c.Label_Welcome_1->text(), before);
    }

    void startUpCaptionsTheWindowFromDefaultLang() {
        Sandbox sandbox;
        Harness h(sandbox);
        // The expected caption is read from the shipped language file itself and trimmed the way
        // the program trims values, so a change of wording in that file does not break the test.
        const auto ini = IniFile::Load(LanguageFilePath());
        QCOMPARE(h.c.Label_DBAdd_Sync_Desc->text(), QString::fromStdString(TrimBlanksAndControls(
                                                        *ini->Value("Components", "Label_DBAdd_Sync_Desc"))));
        QCOMPARE(h.window->windowTitle(), QString("Pixadra 4.1.0"));
        QCOMPARE(h.c.Label_Version->text(), QString("V4.1.0"));
    }
};

PIXADRA_UI_TEST(DialogTest);

}  // namespace pixadra::uitest

#include "DialogTest.moc"
