// The database page on its own, without the window: how its choice controls follow the
// user's choice between adding pictures and editing a database.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "UiTestSupport.h"
#include "pages/DBWelcomePage.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// Which of the choice controls can be used: the two adding radios, their list and name
// field, and the list of databases to edit.
struct Enabled {
    bool existing, existingList, newRadio, newName, editList;
    bool operator==(const Enabled&) const = default;
};

// The page's controls that the tests use, found by their object names.
struct PageControls {
    explicit PageControls(const DBWelcomePage& page)
        : search(Control<QCheckBox>(page, "CheckBox_DBWelcome_SearchDataBase")),
          edit(Control<QCheckBox>(page, "CheckBox_DBWelcome_DelDataBase")),
          existing(Control<QRadioButton>(page, "Radio_DBWelcome_Existing")),
          existingList(Control<QComboBox>(page, "Combo_Existing_Add")),
          newRadio(Control<QRadioButton>(page, "Radio_DBWelcome_New")),
          newName(Control<QLineEdit>(page, "Edit_NewDB")),
          editList(Control<QComboBox>(page, "Combo_Existing_Del")) {}
    QCheckBox* search;
    QCheckBox* edit;
    QRadioButton* existing;
    QComboBox* existingList;
    QRadioButton* newRadio;
    QLineEdit* newName;
    QComboBox* editList;
};

Enabled EnabledOf(const DBWelcomePage& page) {
    const PageControls c(page);
    return {c.existing->isEnabled(), c.existingList->isEnabled(), c.newRadio->isEnabled(),
            c.newName->isEnabled(), c.editList->isEnabled()};
}

// Ticks a check box as a click would, then runs the page's handler for it.
void Tick(QCheckBox* box, bool on, DBWelcomePage& page, void (DBWelcomePage::*handler)()) {
    box->setChecked(on);
    (page.*handler)();
    ClosePopups();
}

}  // namespace

class DBWelcomePageTest : public QObject {
    Q_OBJECT

  private slots:
    void AddingWithoutDatabasesProposesANewOne() {
        DBWelcomePage page;
        const PageControls c(page);
        page.UseMessages(testing::ProgramWords());
        QCOMPARE(page.objectName(), QString("Layer_DBWelcome"));
        Tick(c.search, true, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, true, true, false}));
        QVERIFY(c.newRadio->isChecked());
        QCOMPARE(c.newName->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "New")));
    }

    void AddingAndEditingExcludeEachOther() {
        DBWelcomePage page;
        const PageControls c(page);
        c.existingList->addItems({"Strand", "Hafen"});
        c.editList->addItems({"Strand", "Hafen"});

        Tick(c.search, true, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{true, true, true, true, false}));

        Tick(c.edit, true, page, &DBWelcomePage::EditingClicked);
        QVERIFY(!c.search->isChecked());
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, true}));

        Tick(c.edit, false, page, &DBWelcomePage::EditingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, false}));

        Tick(c.search, true, page, &DBWelcomePage::AddingClicked);
        Tick(c.search, false, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, false}));
    }

    // Ticking "Datenbank bearbeiten" gives its list the keyboard without popping it open over
    // the page.
    void TickingEditingFocusesItsListClosed() {
        DBWelcomePage page;
        const PageControls c(page);
        c.editList->addItems({"Strand", "Hafen"});
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        c.edit->click();
        QVERIFY(c.editList->isEnabled());
        QCOMPARE(page.focusWidget(), c.editList);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!c.editList->view()->isVisible());
        ClosePopups();
    }

    void ClickingAListOrANameChoosesItsRadio() {
        DBWelcomePage page;
        const PageControls c(page);
        page.NewNameClicked();
        QVERIFY(c.newRadio->isChecked());
        page.ExistingListClicked();
        QVERIFY(c.existing->isChecked());
        QVERIFY(!c.newRadio->isChecked());
    }
};

PIXADRA_UI_TEST(DBWelcomePageTest);

}  // namespace pixadra::uitest

#include "DBWelcomePageTest.moc"
