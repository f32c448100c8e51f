// The handlers under the names of the window's layout, each passed to the page whose control it
// belongs to.
#include "TPixadra_Main.h"
#include "ui_TPixadra_Main.h"

namespace pixadra {

TileShape TPixadra_Main::FormatType() const {
    return ui_->Layer_Options->Shape();
}
void TPixadra_Main::Spin_TileCountChange(QObject* sender) {
    ui_->Layer_Options->Refresh(sender);
}
void TPixadra_Main::TrackBar_DBResolutionChange() {
    ui_->Layer_DBAdd->ShowResolution();
}
void TPixadra_Main::LoadDataBaseToListBox() {
    ui_->Layer_DBDel->LoadDataBaseToListBox();
}

void TPixadra_Main::Btn_File_OpenClick() {
    ui_->Layer_File->ChoosePicture();
}
void TPixadra_Main::Btn_File_SaveClick() {
    ui_->Layer_File->ChooseMosaic();
}
void TPixadra_Main::dBitBtn3Click() {
    ui_->Layer_DBAdd->ChooseSearchFolder();
}
void TPixadra_Main::Btn_ChooseSource_DBDirClick() {
    ui_->Layer_DBWelcome->ChooseDataBaseFolder();
}

void TPixadra_Main::CheckBox_DBWelcome_SearchDataBaseClick() {
    ui_->Layer_DBWelcome->AddingClicked();
}
void TPixadra_Main::CheckBox_DBWelcome_DelDataBaseClick() {
    ui_->Layer_DBWelcome->EditingClicked();
}
void TPixadra_Main::Combo_Existing_AddClick() {
    ui_->Layer_DBWelcome->ExistingListClicked();
}
void TPixadra_Main::Edit_NewDBClick() {
    ui_->Layer_DBWelcome->NewNameClicked();
}
void TPixadra_Main::Radio_DBWelcome_ExistingClick() {
    ui_->Layer_DBWelcome->ExistingClicked();
}
void TPixadra_Main::Radio_DBWelcome_NewClick() {
    ui_->Layer_DBWelcome->NewClicked();
}

void TPixadra_Main::Btn_DBDel_DelClick() {
    ui_->Layer_DBDel->DeleteSelectedTiles();
}
void TPixadra_Main::Btn_DBDel_SavePictureClick() {
    ui_->Layer_DBDel->ExportFocusedTile();
}
void TPixadra_Main::Btn_DBDel_DelDatabaseClick() {
    ui_->Layer_DBDel->DeleteWholeDataBase();
}
void TPixadra_Main::ListBox_DataBaseClick() {
    ui_->Layer_DBDel->ShowFocusedTile();
}

void TPixadra_Main::Btn_Blend_PreviewClick() {
    ui_->Layer_Blend->ShowPreview();
}
void TPixadra_Main::TrackBar_BlendFactorChange() {
    ui_->Layer_Blend->ShowBlendFactor();
}

void TPixadra_Main::Btn_RenderMovie_OpenClick() {
    ui_->Layer_RenderMovie->OpenMovie();
}
void TPixadra_Main::Btn_RenderMovie_PlayClick() {
    ui_->Layer_RenderMovie->Play();
}
void TPixadra_Main::Btn_RenderMovie_StopClick() {
    ui_->Layer_RenderMovie->Stop();
}
void TPixadra_Main::Timer_SnapShotTimer() {
    ui_->Layer_RenderMovie->GrabFrame();
}

}  // namespace pixadra
