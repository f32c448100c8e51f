// Starts the wizard: the application's look, the language file first (the program cannot say
// anything without it), Qt's own texts in its language, then the window and its event loop.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "ApplicationSetup.h"
#include "MessageBoxPresenter.h"
#include "MovieFrameSource.h"
#include "StartupCheck.h"
#include "TPixadra_Main.h"
#include "support/Language.h"

int main(int argc, char* argv[]) {
    pixadra::MovieFrameSource::ChooseBackend();
    QApplication app(argc, argv);
    pixadra::SetUpApplication(app);
    const bool check = pixadra::StartupCheckRequested();

    if (!pixadra::LoadLanguageFile()) {
        const std::string message = pixadra::FatalLanguageFileMessage();
        std::fprintf(stderr, "pixadra: %s\n", message.c_str());
        QMessageBox box(QMessageBox::Critical, "Pixadra", QString::fromStdString(message), QMessageBox::Ok);
        if (check) pixadra::AutoCloseForStartupCheck(box);
        box.exec();
        return 0;
    }

    pixadra::MessageBoxPresenter presenter;
    pixadra::SetDialogPresenter(&presenter);
    const bool qtTranslated =
        pixadra::InstallQtTranslations(
            app, QString::fromStdString(pixadra::GetLanguageWord("Other", "Locale"))) != nullptr;
    pixadra::TPixadra_Main window;
    presenter.SetParent(&window);
    if (check)
        pixadra::ArmStartupCheck(window, QString::fromStdString(pixadra::LanguageFilePath()), qtTranslated);
    window.show();
    const int code = app.exec();
    pixadra::SetDialogPresenter(nullptr);
    return code;
}
