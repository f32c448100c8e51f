/*
 * Builds the window's frame, then gathers every page's control pointers into this one struct, so
 * that each control is reachable as a member under its object name.
 */
#include "WizardControls.h"

namespace pixadra {

void WizardControls::setupUi(QWidget* window) {
    Ui::TPixadra_Main::setupUi(window);
    // The frame's setupUi must run first because the Layer_ pages are created there; each
    // assignment copies only that page's pointers into the matching base.
    static_cast<Ui::WelcomePage&>(*this) = *Layer_Welcome;
    static_cast<Ui::DBWelcomePage&>(*this) = *Layer_DBWelcome;
    static_cast<Ui::ChooseSourcePage&>(*this) = *Layer_ChooseSource;
    static_cast<Ui::DBAddPage&>(*this) = *Layer_DBAdd;
    static_cast<Ui::RenderMoviePage&>(*this) = *Layer_RenderMovie;
    static_cast<Ui::DBDelPage&>(*this) = *Layer_DBDel;
    static_cast<Ui::FilePage&>(*this) = *Layer_File;
    static_cast<Ui::ChooseDataBasePage&>(*this) = *Layer_ChooseDataBase;
    static_cast<Ui::OptionsPage&>(*this) = *Layer_Options;
    static_cast<Ui::BlendPage&>(*this) = *Layer_Blend;
    static_cast<Ui::DonePage&>(*this) = *Layer_Done;
}

}  // namespace pixadra
