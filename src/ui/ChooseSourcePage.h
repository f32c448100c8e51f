#pragma once
// Where the new tiles come from: a folder of pictures or a movie.
// A page of the wizard window: its controls come from ChooseSourcePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_ChooseSourcePage.h"

namespace pixadra {

class ChooseSourcePage : public QWidget, public Ui::ChooseSourcePage {
    Q_OBJECT

  public:
    explicit ChooseSourcePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
