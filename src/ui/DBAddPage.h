#pragma once
// Adding pictures from a folder: the folder, its options and the tile resolution.
// A page of the wizard window: its controls come from DBAddPage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_DBAddPage.h"

namespace pixadra {

class DBAddPage : public QWidget, public Ui::DBAddPage {
    Q_OBJECT

  public:
    explicit DBAddPage(QWidget* parent = nullptr);
};

}  // namespace pixadra
