#pragma once
// The databases whose tiles the mosaic may use.
// A page of the wizard window: its controls come from ChooseDataBasePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_ChooseDataBasePage.h"

namespace pixadra {

class ChooseDataBasePage : public QWidget, public Ui::ChooseDataBasePage {
    Q_OBJECT

  public:
    explicit ChooseDataBasePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
