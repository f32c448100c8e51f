#pragma once
// What the wizard asks of its surroundings; tests replace these.
#include <QString>
#include <cstdint>
#include <functional>
#include <string>

#include "FileChooser.h"
#include "support/Dialogs.h"

class QUrl;

namespace pixadra {

struct WizardServices {
    FileChooser* files = nullptr;                   // null: file dialogs of the window's own
    DialogPresenter* dialogs = nullptr;             // null: message boxes over the window
    std::function<std::string()> documentsFolder;   // null: the user's documents folder
    std::function<int64_t()> availableMemory;       // null: AvailableMemory()
    std::function<void(const QUrl&)> openUrl;       // null: the desktop's browser or mail program
    std::function<void(const QString&)> showError;  // null: a critical message box
};

}  // namespace pixadra
