#pragma once
// The mosaic's tiles: how many, their shape and size, and how often one may be used.
// A page of the wizard window: its controls come from OptionsPage.ui; the window's handlers use them.
#include <QWidget>

#include "imaging/TileShape.h"
#include "ui_OptionsPage.h"

namespace pixadra {

class OptionsPage : public QWidget, public Ui::OptionsPage {
    Q_OBJECT

  public:
    explicit OptionsPage(QWidget* parent = nullptr);

    // The tile shape chosen with the three radios, as the shape code of the engine.
    TileShape Shape() const;
};

}  // namespace pixadra
