// The start-up and the page switch that "Weiter" and "Zurück" drive: the page shown asks its
// page what to do and where to go, and the page that follows prepares itself before it shows.
#include <QLabel>

#include "TPixadra_Main.h"
#include "engine/database/Maintenance.h"
#include "support/Version.h"
#include "ui_TPixadra_Main.h"

namespace pixadra {

void TPixadra_Main::FormShow() {
    RunHandler([this] {
        ui_->Label_Version->setText(QStringLiteral("V" PIXADRA_VERSION));
        session_.messages.applicationTitle = "Pixadra " PIXADRA_VERSION;
        setWindowTitle(QStringLiteral("Pixadra " PIXADRA_VERSION));
        ActivateLayer(PageId::Blank);
        LoadFromRegistry();
        SetLanguage();
        // The captions just set include the built-in texts of these two labels; they must
        // show the values the settings brought instead.
        ui_->Layer_DBAdd->ShowResolution();
        ui_->Layer_Blend->ShowBlendFactor();
        OfferOldDataBases(session_.messages, state_.databaseFolder);
        Btn_NextClick();
    });
}

void TPixadra_Main::Btn_NextClick() {
    RunHandler([this] {
        ui_->Layer_Options->TakeTypedWidth();
        SaveToRegistry();
        ui_->Label_PictureSize->clear();
        ClearNote();
        if (!current_) return;
        if (const std::optional<PageId> next = Page(*current_).Next()) ShowPage(*next);
    });
}

void TPixadra_Main::Btn_PrevClick() {
    RunHandler([this] {
        RefreshDataBaseLists();
        ui_->Label_PictureSize->clear();
        ClearNote();
        if (!current_) return;
        if (const std::optional<PageId> previous = Page(*current_).Back()) ShowPage(*previous);
    });
}

void TPixadra_Main::ShowPage(PageId page) {
    WizardPage& next = Page(page);
    next.Enter();
    // What long work said belongs to its page: "Hinzugefügt: ..." does not stay on the next.
    if (current_ != page) ClearNote();
    ActivateLayer(page);
    FocusFirstControl(next);
}

void TPixadra_Main::FocusFirstControl(QWidget& page) {
    // The keyboard starts on the page, not on the header's links (Space there would start an
    // e-mail): on its first control that takes the Tab key, else on "Weiter". A control the
    // page focused itself while it prepared keeps the focus.
    if (QWidget* focused = focusWidget(); focused && page.isAncestorOf(focused) && focused->isVisible())
        return;
    for (QWidget* w = page.nextInFocusChain(); w && w != &page; w = w->nextInFocusChain()) {
        if (page.isAncestorOf(w) && w->isVisibleTo(&page) && w->isEnabled() &&
            (w->focusPolicy() & Qt::TabFocus)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
    if (ui_->Btn_Next->isEnabled()) ui_->Btn_Next->setFocus(Qt::TabFocusReason);
}

void TPixadra_Main::RefreshDataBaseLists() {
    ui_->Layer_DBWelcome->ListDataBases(state_.databaseFolder);
    ui_->Layer_ChooseDataBase->ListDataBases(state_.databaseFolder);
}

void TPixadra_Main::DatabaseChoiceChanged(bool adopted) {
    ui_->Layer_DBAdd->FollowDatabaseChoice(adopted);
}

void TPixadra_Main::FollowAddingTarget() {
    ui_->Layer_DBAdd->FollowTarget();
}

void TPixadra_Main::AdoptDatabase(const std::string& name) {
    ui_->Layer_DBWelcome->AddToExisting(name);
}

}  // namespace pixadra
