// What the tests ask of the window by the names of its layout, each passed to the page whose
// control it belongs to; the pages connect their own controls.
#include "TPixadra_Main.h"
#include "ui_TPixadra_Main.h"

namespace pixadra {

TileShape TPixadra_Main::FormatType() const {
    return ui_->Layer_Options->Shape();
}
void TPixadra_Main::Spin_TileCountChange(QObject* sender) {
    ui_->Layer_Options->Refresh(sender);
}

}  // namespace pixadra
