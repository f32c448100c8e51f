// The database page on its own, without the window: how its choice controls follow the
// user's choice between adding pictures and editing a database.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "DBWelcomePage.h"
#include "UiTestSupport.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// Which of the choice controls can be used: the two adding radios, their list and name
// field, and the list of databases to edit.
struct Enabled {
    bool existing, existingList, newRadio, newName, editList;
    bool operator==(const Enabled&) const = default;
};

Enabled EnabledOf(const DBWelcomePage& page) {
    return {page.Radio_DBWelcome_Existing->isEnabled(), page.Combo_Existing_Add->isEnabled(),
            page.Radio_DBWelcome_New->isEnabled(), page.Edit_NewDB->isEnabled(),
            page.Combo_Existing_Del->isEnabled()};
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
        page.UseMessages(testing::ProgramWords());
        QCOMPARE(page.objectName(), QString("Layer_DBWelcome"));
        Tick(page.CheckBox_DBWelcome_SearchDataBase, true, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, true, true, false}));
        QVERIFY(page.Radio_DBWelcome_New->isChecked());
        QCOMPARE(page.Edit_NewDB->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "New")));
    }

    void AddingAndEditingExcludeEachOther() {
        DBWelcomePage page;
        page.Combo_Existing_Add->addItems({"Strand", "Hafen"});
        page.Combo_Existing_Del->addItems({"Strand", "Hafen"});

        Tick(page.CheckBox_DBWelcome_SearchDataBase, true, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{true, true, true, true, false}));

        Tick(page.CheckBox_DBWelcome_DelDataBase, true, page, &DBWelcomePage::EditingClicked);
        QVERIFY(!page.CheckBox_DBWelcome_SearchDataBase->isChecked());
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, true}));

        Tick(page.CheckBox_DBWelcome_DelDataBase, false, page, &DBWelcomePage::EditingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, false}));

        Tick(page.CheckBox_DBWelcome_SearchDataBase, true, page, &DBWelcomePage::AddingClicked);
        Tick(page.CheckBox_DBWelcome_SearchDataBase, false, page, &DBWelcomePage::AddingClicked);
        QCOMPARE(EnabledOf(page), (Enabled{false, false, false, false, false}));
    }

    void ClickingAListOrANameChoosesItsRadio() {
        DBWelcomePage page;
        page.NewNameClicked();
        QVERIFY(page.Radio_DBWelcome_New->isChecked());
        page.ExistingListClicked();
        QVERIFY(page.Radio_DBWelcome_Existing->isChecked());
        QVERIFY(!page.Radio_DBWelcome_New->isChecked());
    }
};

PIXADRA_UI_TEST(DBWelcomePageTest);

}  // namespace pixadra::uitest

#include "DBWelcomePageTest.moc"
