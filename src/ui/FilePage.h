#pragma once
// The picture to rebuild, the mosaic to write and the sources table.
// A page of the wizard window: its controls come from FilePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_FilePage.h"

namespace pixadra {

class FilePage : public QWidget, public Ui::FilePage {
    Q_OBJECT

  public:
    explicit FilePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
