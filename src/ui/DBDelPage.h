#pragma once
// Editing a database: its tiles, the chosen tile's facts and what can be done with it.
// A page of the wizard window: its controls come from DBDelPage.ui; the window's handlers use them.
#include <QWidget>

#include "ui_DBDelPage.h"

namespace pixadra {

class DBDelPage : public QWidget, public Ui::DBDelPage {
    Q_OBJECT

  public:
    explicit DBDelPage(QWidget* parent = nullptr);

    // The chosen tile's resolution, file name and source, each shortened to its label's width
    // (the whole value in the tooltip); empty values clear them.
    void ShowTileFacts(const QString& resolution, const QString& fileName, const QString& source);
};

}  // namespace pixadra
