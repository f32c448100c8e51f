#pragma once
// The first page: the greeting and its picture.
// A page of the wizard window: its controls come from WelcomePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_WelcomePage.h"

namespace pixadra {

class WelcomePage : public QWidget, public Ui::WelcomePage {
    Q_OBJECT

  public:
    explicit WelcomePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
