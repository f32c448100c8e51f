#pragma once
// Every control of the wizard window under its object name: the frame's (TPixadra_Main.ui:
// preview, banner, header, gauge, "Zurück" and "Weiter") and each page's (its own .ui), so
// that the window's handlers and the tests reach any control as one member.
#include "BlendPage.h"
#include "ChooseDataBasePage.h"
#include "ChooseSourcePage.h"
#include "DBAddPage.h"
#include "DBDelPage.h"
#include "DBWelcomePage.h"
#include "DonePage.h"
#include "FilePage.h"
#include "OptionsPage.h"
#include "RenderMoviePage.h"
#include "WelcomePage.h"
#include "ui_TPixadra_Main.h"

namespace pixadra {

struct WizardControls : Ui::TPixadra_Main,
                        Ui::WelcomePage,
                        Ui::DBWelcomePage,
                        Ui::ChooseSourcePage,
                        Ui::DBAddPage,
                        Ui::RenderMoviePage,
                        Ui::DBDelPage,
                        Ui::FilePage,
                        Ui::ChooseDataBasePage,
                        Ui::OptionsPage,
                        Ui::BlendPage,
                        Ui::DonePage {
    // Builds the frame on the window; each page builds its own controls, which are then
    // gathered here.
    void setupUi(QWidget* window);
};

}  // namespace pixadra
