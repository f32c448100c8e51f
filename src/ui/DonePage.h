#pragma once
// The last page: the mosaic is saved.
// A page of the wizard window: its controls come from DonePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_DonePage.h"

namespace pixadra {

class DonePage : public QWidget, public Ui::DonePage {
    Q_OBJECT

  public:
    explicit DonePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
