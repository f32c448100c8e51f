/*
 * Scripted file choices record each dialog's arguments and hand back the next queued answer.
 * Sandbox points QSettings' user-scope ini path at its temporary folder. Harness builds the main
 * window with services whose callbacks write into the Harness's own fields, and it activates its
 * sandbox again before Start shows the window. MakePicture produces deterministic test pictures,
 * and a function-local registry collects the test classes.
 */
#include "UiTestSupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSettings>
#include <QUrl>

#include "DataBaseNames.h"
#include "imaging/BmpWriter.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// A queued nullopt cancels one dialog on purpose, and an empty queue cancels every later one.
std::optional<std::string> Take(std::deque<std::optional<std::string>>& queue) {
    if (queue.empty()) return std::nullopt;
    auto answer = queue.front();
    queue.pop_front();
    return answer;
}

}  // namespace

// findChildren searches all descendants, and the first child whose class matches the meta-object
// wins. qFatal ends the whole run.
QObject* FindControl(const QObject& root, const char* name, const QMetaObject& type) {
    for (QObject* child : root.findChildren<QObject*>(QString::fromLatin1(name))) {
        if (type.cast(child)) return child;
    }
    qFatal("The window has no %s called %s", type.className(), name);
}

// The folder is recorded before the answer is taken, so cancelled dialogs are recorded too.
std::optional<std::string> ScriptedChooser::OpenPicture(const std::string& initialDir) {
    initialDirs.push_back(initialDir);
    return Take(pictures);
}
std::optional<std::string> ScriptedChooser::SaveMosaic(const std::string& initialDir,
                                                       const std::vector<FileFilter>& types,
                                                       const std::string& current) {
    initialDirs.push_back(initialDir);
    // Each call overwrites the list, so only the last dialog's types remain.
    mosaicTypes = types;
    mosaicsOpenedOn.push_back(current);
    return Take(mosaics);
}
std::optional<std::string> ScriptedChooser::ChooseFolder(const std::string& prompt) {
    prompts.push_back(prompt);
    return Take(folders);
}
std::optional<std::string> ScriptedChooser::OpenMovie(const std::string& initialDir,
                                                      const std::vector<FileFilter>& types) {
    initialDirs.push_back(initialDir);
    movieTypes = types;
    return Take(movies);
}
std::optional<std::string> ScriptedChooser::SaveTileBitmap() {
    return Take(tileBitmaps);
}

Sandbox::Sandbox() : settings(root.File("config")), documents(root.File("Documents")) {
    CreateFolders(settings);
    CreateFolders(documents);
    Activate();
}

void Sandbox::Activate() const {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromStdString(settings));
}

std::string Sandbox::SettingsFile() const {
    return settings + "/Pixadra/Pixadra.ini";
}

// The callbacks capture this. chooser and dialogs are declared before window, so they exist when
// their addresses are handed over. c and session are declared after window, so they are built from
// a window that already exists.
Harness::Harness(Sandbox& box, bool start)
    : sandbox(box),
      window(std::make_unique<TPixadra_Main>(
          WizardServices{.files = &chooser,
                         .dialogs = &dialogs,
                         .documentsFolder = [this] { return sandbox.documents; },
                         .availableMemory = [this] { return availableMemory; },
                         .openUrl = [this](const QUrl& url) { openedUrls.push_back(url); },
                         .showError = [this](const QString& message) { errors << message; }})),
      c(*window),
      session(window->EngineSession()) {
    sandbox.Activate();
    if (start) Start();
}

// The window is destroyed explicitly while the chooser, dialogs and error list that its callbacks
// use are still alive.
Harness::~Harness() {
    ClosePopups();
    window->close();
    window.reset();
}

void Harness::Start() {
    window->show();
    // Five rounds give the work queued by the first showing a chance to run.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ClosePopups();
}

Bitmap MakePicture(int width, int height, int seed) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < width; ++x) {
            // Channel 0 rises from 0 at the left to 255 at the right, and channel 1 does the same
            // from top to bottom. For a width of 40, x = 39 gives 255. max(1, …) keeps a width or
            // height of 1 from dividing by zero.
            row[3 * x] = static_cast<uint8_t>((x * 255) / std::max(1, width - 1));
            row[3 * x + 1] = static_cast<uint8_t>((y * 255) / std::max(1, height - 1));
            // Blocks 7 wide and 5 high step through 0 to 224 in steps of 32. The seed shifts the
            // pattern, so pictures of the same size differ.
            row[3 * x + 2] = static_cast<uint8_t>(((x / 7 + y / 5 + seed * 37) % 8) * 32);
        }
    }
    return bitmap;
}

void WritePicture(const std::string& path, int width, int height, int seed) {
    SaveBitmapAsBmp(MakePicture(width, height, seed), path);
}

void ClosePopups() {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

std::vector<TestFactory>& TestRegistry() {
    // A function-local static is built on first use, so registrations from other files' static
    // initialisers find it ready whatever their order.
    static std::vector<TestFactory> registry;
    return registry;
}

}  // namespace pixadra::uitest

namespace pixadra::uitest {

QString ChosenDataBase(const QComboBox* list) {
    // The name is read from the entry's data under kDataBaseNameRole, not from its text.
    return list->currentData(kDataBaseNameRole).toString();
}

void ChooseDataBase(QComboBox* list, const QString& name) {
    // An unknown name gives index -1, which leaves the list with no entry chosen.
    list->setCurrentIndex(list->findData(name, kDataBaseNameRole));
}

}  // namespace pixadra::uitest
