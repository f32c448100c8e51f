#pragma once
// Cross-fading the mosaic with the original picture.
// A page of the wizard window: its controls come from BlendPage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_BlendPage.h"

namespace pixadra {

class BlendPage : public QWidget, public Ui::BlendPage {
    Q_OBJECT

  public:
    explicit BlendPage(QWidget* parent = nullptr);

    // The cross-fade's share of the original picture beside its slider, in percent.
    void ShowBlendFactor();
};

}  // namespace pixadra
