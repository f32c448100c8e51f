#pragma once
// The database page: add to an existing or a new database, or edit one.
// A page of the wizard window: its controls come from DBWelcomePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_DBWelcomePage.h"

namespace pixadra {

class DBWelcomePage : public QWidget, public Ui::DBWelcomePage {
    Q_OBJECT

  public:
    explicit DBWelcomePage(QWidget* parent = nullptr);

    // The choice controls follow what the user chose: adding pictures (to an existing or a
    // new database) or editing a database; the two exclude each other.
    void AddingClicked();
    void EditingClicked();
    void ExistingListClicked();
    void NewNameClicked();
    void ExistingClicked();
    void NewClicked();
};

}  // namespace pixadra
