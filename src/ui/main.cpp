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

    // The window reads the language file into its own session; this reading only checks that
    // the program can speak at all, and in which language.
    pixadra::Messages startup;
    if (!pixadra::LoadLanguageFile(startup)) {
        const std::string message = pixadra::FatalLanguageFileMessage();
        std::fprintf(stderr, "pixadra: %s\n", message.c_str());
        QMessageBox box(QMessageBox::Critical, "Pixadra", QString::fromStdString(message), QMessageBox::Ok);
        if (check) pixadra::AutoCloseForStartupCheck(box);
        box.exec();
        return 0;
    }

    pixadra::MessageBoxPresenter presenter(startup);
    startup.presenter = &presenter;
    const bool qtTranslated =
        pixadra::InstallQtTranslations(
            app, QString::fromStdString(pixadra::GetLanguageWord(startup, "Other", "Locale"))) != nullptr;
    pixadra::TPixadra_Main window;
    if (check)
        pixadra::ArmStartupCheck(window, QString::fromStdString(pixadra::LanguageFilePath()), qtTranslated);
    window.show();
    return app.exec();
}
