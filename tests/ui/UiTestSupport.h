#pragma once
// What the wizard's tests share: file choices answered from a script, a sandbox for the
// settings, documents and databases, a window whose surroundings the test controls, and a
// registry that the test main runs.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>
#include <QToolButton>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileChooser.h"
#include "PreviewView.h"
#include "TPixadra_Main.h"
#include "common/TestSupport.h"
#include "imaging/Bitmap.h"

namespace pixadra::uitest {

// Answers file and folder choices in order; an empty queue answers "cancelled".
class ScriptedChooser : public FileChooser {
  public:
    std::optional<std::string> OpenPicture(const std::string& initialDir) override;
    std::optional<std::string> SaveMosaic(const std::string& initialDir, const std::vector<FileFilter>& types,
                                          const std::string& current) override;
    std::optional<std::string> ChooseFolder(const std::string& prompt) override;
    std::optional<std::string> OpenMovie(const std::string& initialDir,
                                         const std::vector<FileFilter>& types) override;
    std::optional<std::string> SaveTileBitmap() override;

    std::deque<std::optional<std::string>> pictures, mosaics, folders, movies, tileBitmaps;
    std::vector<std::string> initialDirs;      // of every file dialog, in order
    std::vector<std::string> prompts;          // of every folder dialog
    std::vector<FileFilter> mosaicTypes;       // those the mosaic's dialog offered last
    std::vector<std::string> mosaicsOpenedOn;  // the file each mosaic dialog opened on
    std::vector<FileFilter> movieTypes;        // those the movie's dialog offered last
};

// Settings, documents and a database folder of their own, removed at the end.
class Sandbox {
  public:
    Sandbox();
    // Points QSettings at this sandbox (every window made after this reads and writes here).
    void Activate() const;
    std::string SettingsFile() const;

    testing::TempFolder root;
    std::string settings;   // folder of Pixadra/Pixadra.ini
    std::string documents;  // stands for the user's documents folder
};

// The child of `root` of that type and object name; the test run stops with the name when there
// is none, as a control renamed in a .ui file must not pass unnoticed.
QObject* FindControl(const QObject& root, const char* name, const QMetaObject& type);
template <class T>
T* Control(const QObject& root, const char* name) {
    return static_cast<T*>(FindControl(root, name, T::staticMetaObject));
}

// The window's controls that the tests use, found by their object names.
class WindowControls {
  public:
    explicit WindowControls(const QWidget& window) : window_(window) {}

  private:
    const QWidget& window_;  // first: the controls below are found in it

  public:
#define PIXADRA_CONTROL(Type, name) Type* const name = Control<Type>(window_, #name)
    // The frame around the pages.
    PIXADRA_CONTROL(PreviewView, Image_Preview);
    PIXADRA_CONTROL(QLabel, Label_PictureSize);
    PIXADRA_CONTROL(QLabel, Label_Header);
    PIXADRA_CONTROL(QLabel, Label_Version);
    PIXADRA_CONTROL(QLabel, Label_Gauge);
    PIXADRA_CONTROL(QToolButton, Image_Email);
    PIXADRA_CONTROL(QToolButton, Image_WWW);
    PIXADRA_CONTROL(QPushButton, Btn_Next);
    PIXADRA_CONTROL(QPushButton, Btn_Prev);
    PIXADRA_CONTROL(QPushButton, Btn_Cancel);
    // The pages.
    PIXADRA_CONTROL(QWidget, Layer_Welcome);
    PIXADRA_CONTROL(QWidget, Layer_DBWelcome);
    PIXADRA_CONTROL(QWidget, Layer_Options);
    PIXADRA_CONTROL(QWidget, Layer_Blend);
    PIXADRA_CONTROL(QLabel, Label_Welcome_1);
    PIXADRA_CONTROL(QLabel, Label_Welcome_2);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBWelcome_SearchDataBase);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBWelcome_DelDataBase);
    PIXADRA_CONTROL(QRadioButton, Radio_DBWelcome_Existing);
    PIXADRA_CONTROL(QRadioButton, Radio_DBWelcome_New);
    PIXADRA_CONTROL(QComboBox, Combo_Existing_Add);
    PIXADRA_CONTROL(QComboBox, Combo_Existing_Del);
    PIXADRA_CONTROL(QLineEdit, Edit_NewDB);
    PIXADRA_CONTROL(QLineEdit, Edit_ChooseSource_DBDir);
    PIXADRA_CONTROL(QPushButton, Btn_ChooseSource_DBDir);
    PIXADRA_CONTROL(QRadioButton, Radio_ChooseSource_Folder);
    PIXADRA_CONTROL(QRadioButton, Radio_ChooseSource_Movie);
    PIXADRA_CONTROL(QLineEdit, Edit_DBSearchDir);
    PIXADRA_CONTROL(QPushButton, dBitBtn3);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBAdd_Rekursive);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBAdd_Sync);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBAdd_Preview);
    PIXADRA_CONTROL(QCheckBox, CheckBox_DBAdd_QuickDecode);
    PIXADRA_CONTROL(QLabel, Label_DBAdd_Sync_Desc);
    PIXADRA_CONTROL(QSlider, TrackBar_DBResolution);
    PIXADRA_CONTROL(QLabel, Label_DBResolution);
    PIXADRA_CONTROL(QPushButton, Btn_RenderMovie_Open);
    PIXADRA_CONTROL(QPushButton, Btn_RenderMovie_Play);
    PIXADRA_CONTROL(QPushButton, Btn_RenderMovie_Stop);
    PIXADRA_CONTROL(QSpinBox, Spin_RenderMovie_1);
    PIXADRA_CONTROL(QListWidget, ListBox_DataBase);
    PIXADRA_CONTROL(QLabel, Label_Database);
    PIXADRA_CONTROL(QLabel, Label_Resolution);
    PIXADRA_CONTROL(QLabel, Label_FileName);
    PIXADRA_CONTROL(QLabel, Label_SourceName);
    PIXADRA_CONTROL(QPushButton, Btn_DBDel_Del);
    PIXADRA_CONTROL(QPushButton, Btn_DBDel_SavePicture);
    PIXADRA_CONTROL(QPushButton, Btn_DBDel_DelDatabase);
    PIXADRA_CONTROL(QPushButton, Btn_File_Open);
    PIXADRA_CONTROL(QPushButton, Btn_File_Save);
    PIXADRA_CONTROL(QLabel, Label_File_in);
    PIXADRA_CONTROL(QLabel, Label_File_Out);
    PIXADRA_CONTROL(QCheckBox, CheckBox_File_CreateSourcesTable);
    PIXADRA_CONTROL(QListWidget, ListBox_DB);
    PIXADRA_CONTROL(QSpinBox, Spin_TileCount);
    PIXADRA_CONTROL(QRadioButton, Radio_Options_FormatType_Landscape);
    PIXADRA_CONTROL(QRadioButton, Radio_Options_FormatType_Portrait);
    PIXADRA_CONTROL(QRadioButton, Radio_Options_FormatType_Square);
    PIXADRA_CONTROL(QSpinBox, Spin_TileResolution);
    PIXADRA_CONTROL(QSpinBox, Spin_TileResolution_2);
    PIXADRA_CONTROL(QSpinBox, Spin_MaxCount);
    PIXADRA_CONTROL(QSlider, TrackBar_BlendFactor);
    PIXADRA_CONTROL(QLabel, Label_Blend);
    PIXADRA_CONTROL(QPushButton, Btn_Blend_Preview);
#undef PIXADRA_CONTROL
};

// A window made the way main() makes it, with everything it asks answered by the test.
class Harness {
  public:
    explicit Harness(Sandbox& sandbox, bool start = true);
    ~Harness();
    // Shows the window and lets its first showing run (settings, captions, first "Weiter").
    void Start();

    Sandbox& sandbox;
    ScriptedChooser chooser;
    testing::ScriptedDialogs dialogs;
    QStringList errors;
    int64_t availableMemory = int64_t{1} << 40;
    std::vector<QUrl> openedUrls;
    std::unique_ptr<TPixadra_Main> window;
    WindowControls c;
    Session& session;  // the window's
};

// A picture with a colour gradient and a few blocks, so that scaled copies differ.
Bitmap MakePicture(int width, int height, int seed = 0);
// Writes it as a BMP file.
void WritePicture(const std::string& path, int width, int height, int seed = 0);

// Closes an open drop-down list, as a user clicking elsewhere would.
void ClosePopups();

// The database behind a list's chosen entry (the entry itself also shows its tiles), and
// choosing one by its name.
QString ChosenDataBase(const QComboBox* list);
void ChooseDataBase(QComboBox* list, const QString& name);

// Test classes register themselves; the test main runs each with QTest::qExec.
using TestFactory = std::function<std::unique_ptr<QObject>()>;
std::vector<TestFactory>& TestRegistry();
struct RegisterTest {
    explicit RegisterTest(TestFactory factory) { TestRegistry().push_back(std::move(factory)); }
};
#define PIXADRA_UI_TEST(Class) \
    static const ::pixadra::uitest::RegisterTest registered##Class([] { return std::make_unique<Class>(); })

}  // namespace pixadra::uitest
