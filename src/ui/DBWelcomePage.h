#pragma once
// The database page: add to an existing or a new database, or edit one.
// A page of the wizard window: its controls come from DBWelcomePage.ui; the window's handlers use them.
#include <QWidget>

#include "support/Messages.h"
#include "ui_DBWelcomePage.h"

namespace pixadra {

class DBWelcomePage : public QWidget, public Ui::DBWelcomePage {
    Q_OBJECT

  public:
    explicit DBWelcomePage(QWidget* parent = nullptr);
    // Where the page's own words come from (the name proposed for a first database); the
    // window hands over its session's.
    void UseMessages(const Messages& messages) { messages_ = &messages; }

    // The choice controls follow what the user chose: adding pictures (to an existing or a
    // new database) or editing a database; the two exclude each other.
    void AddingClicked();
    void EditingClicked();
    void ExistingListClicked();
    void NewNameClicked();
    void ExistingClicked();
    void NewClicked();

  private:
    const Messages* messages_ = nullptr;
};

}  // namespace pixadra
