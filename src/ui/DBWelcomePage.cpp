/*
 * Keeps the database page's choice controls in line with its two checkboxes, which exclude each
 * other. Checking "adding" enables the existing-or-new choices and disables the editing list.
 * Checking "editing" unchecks adding, runs AddingClicked so its choices go disabled, and enables
 * its own list. Clicking a list or name field selects its radio button, and choosing a radio
 * button focuses its control. With no database yet, only the new name stays open; it is filled
 * with a proposed name when UseMessages was called.
 */
#include "DBWelcomePage.h"

#include <initializer_list>

#include "Artwork.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// Focus and open a list; nothing happens for a disabled one.
void FocusAndOpen(QComboBox* combo) {
    // Opening a disabled list would offer a choice the page has ruled out.
    if (!combo->isEnabled()) return;
    combo->setFocus();
    combo->showPopup();
}

}  // namespace

DBWelcomePage::DBWelcomePage(QWidget* parent) : QWidget(parent) {
    setupUi(this);
    Btn_ChooseSource_DBDir->setIcon(artwork::ButtonGlyph(artwork::Glyph::Folder));
}

void DBWelcomePage::AddingClicked() {
    const std::initializer_list<QWidget*> addingChoices = {Radio_DBWelcome_Existing, Combo_Existing_Add,
                                                           Radio_DBWelcome_New, Edit_NewDB};
    if (CheckBox_DBWelcome_SearchDataBase->isChecked()) {
        CheckBox_DBWelcome_DelDataBase->setChecked(false);
        for (QWidget* w : addingChoices) w->setEnabled(true);
        // Editing is unchecked just above, so its list must go dark too.
        Combo_Existing_Del->setEnabled(false);
        if (Combo_Existing_Add->count() > 0) {
            FocusAndOpen(Combo_Existing_Add);
        } else {
            // No database yet: the only choice is a new one, with a name proposed.
            Radio_DBWelcome_Existing->setEnabled(false);
            Combo_Existing_Add->setEnabled(false);
            Radio_DBWelcome_New->setChecked(true);
            // If UseMessages was never called, the field keeps whatever text it had.
            if (messages_)
                Edit_NewDB->setText(QString::fromStdString(GetLanguageWord(*messages_, "Const", "New")));
            Edit_NewDB->setFocus();
        }
    } else {
        for (QWidget* w : addingChoices) w->setEnabled(false);
    }
}

void DBWelcomePage::EditingClicked() {
    if (CheckBox_DBWelcome_DelDataBase->isChecked()) {
        CheckBox_DBWelcome_SearchDataBase->setChecked(false);
        // Adding is now unchecked, so this call takes its else branch and disables all four adding
        // choices.
        AddingClicked();
        Combo_Existing_Del->setEnabled(true);
        FocusAndOpen(Combo_Existing_Del);
    } else {
        Combo_Existing_Del->setEnabled(false);
    }
}

void DBWelcomePage::ExistingListClicked() {
    Radio_DBWelcome_Existing->setChecked(true);
}

void DBWelcomePage::NewNameClicked() {
    Radio_DBWelcome_New->setChecked(true);
}

void DBWelcomePage::ExistingClicked() {
    FocusAndOpen(Combo_Existing_Add);
}

void DBWelcomePage::NewClicked() {
    // A disabled field is skipped, so focus never lands on a control the user can't type into.
    if (Edit_NewDB->isEnabled()) Edit_NewDB->setFocus();
}

}  // namespace pixadra
