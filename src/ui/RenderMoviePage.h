#pragma once
// Adding frames of a movie: the player and the time between two frames.
// A page of the wizard window: its controls come from RenderMoviePage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_RenderMoviePage.h"

namespace pixadra {

class RenderMoviePage : public QWidget, public Ui::RenderMoviePage {
    Q_OBJECT

  public:
    explicit RenderMoviePage(QWidget* parent = nullptr);
};

}  // namespace pixadra
