// A language file written for the program's original keys keeps working: each of those keys
// is shown with exactly the arguments it has always taken, and newer information comes in keys
// of its own. The wizard is walked with such a file in place of the shipped one.
#include <QRegularExpression>
#include <QtTest>
#include <sstream>

#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Text.h"

namespace pixadra::uitest {
namespace {

struct OriginalKey {
    const char* section;
    const char* key;
    int arguments;
};

// The keys every language file has, with the number of "%s" each has always had.
const OriginalKey kOriginalKeys[] = {
    {"Messages", "NoDataBaseChoosen", 0},
    {"Messages", "NoDataBaseName", 0},
    {"Messages", "NoOpenPicture", 0},
    {"Messages", "NoSavePicture", 0},
    {"Messages", "ErrorOpenPicture", 1},       // the picture's file name
    {"Messages", "NotEnoughMemory", 2},        // available and needed memory in KB
    {"Messages", "MoreTilesAsInDatabase", 1},  // the highest tile index
    {"Messages", "CanNotOpenDonePicture", 0},
    {"Messages", "CanNotBlend", 0},
    {"Messages", "CanNotGrab", 0},
    {"Messages", "ConfirmDatabaseDel", 1},    // the database name
    {"Messages", "OldDataBases", 1},          // the list of old databases
    {"Messages", "ConfirmFileOverwrite", 1},  // the file name
    {"GaugeMessages", "SearchForPictures", 0},
    {"GaugeMessages", "SyncDataBase", 0},
    {"GaugeMessages", "AddPicturesToDatabase", 3},
    {"GaugeMessages", "LoadDataBase", 2},
    {"GaugeMessages", "SaveDataBaseIndex", 0},
    {"GaugeMessages", "AnalysePicture", 1},
    {"GaugeMessages", "FindTiles", 1},
    {"GaugeMessages", "CreatePicture", 0},
    {"GaugeMessages", "CreateCSV", 0},
    {"GaugeMessages", "PrepareListbox", 0},
    {"Other", "SizeLabel", 2},        // the mosaic's width and height
    {"Other", "ResolutionLabel", 3},  // megapixels, side, side
};

// "[Key <%s> <%s>]": the key and, in brackets, each argument, so that a missing one shows as
// "<>" and the text says which key made it.
std::string Marker(const OriginalKey& k) {
    std::string marker = std::string("[") + k.key;
    for (int i = 0; i < k.arguments; ++i) marker += " <%s>";
    return marker + "]";
}

const OriginalKey* Original(const std::string& section, const std::string& key) {
    for (const OriginalKey& k : kOriginalKeys)
        if (section == k.section && key == k.key) return &k;
    return nullptr;
}

// The shipped file with every original key's word replaced by its marker; the program's newer
// keys stay as shipped.
std::string OriginalContractFile(const std::string& path) {
    std::istringstream shipped(testing::ReadFileText(LanguageFilePath()));
    std::string out, line, section;
    while (std::getline(shipped, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[') section = line.substr(1, line.find(']') - 1);
        const std::size_t equals = line.find('=');
        if (line.front() != ';' && equals != std::string::npos) {
            if (const OriginalKey* k = Original(section, line.substr(0, equals)))
                line = line.substr(0, equals + 1) + Marker(*k);
        }
        out += line + "\n";
    }
    testing::WriteFile(path, out);
    return path;
}

}  // namespace

class LanguageContractTest : public QObject {
    Q_OBJECT

  private slots:
    void everyOriginalKeyIsShownWithItsArguments() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(LoadLanguageFileFrom(h.session.messages,
                                     OriginalContractFile(sandbox.root.File("Default.lang"))));
        auto& c = h.c;

        // The adding page's figure, a picture that does not load, an existing mosaic's name.
        c.Btn_Next->click();
        c.CheckBox_DBWelcome_SearchDataBase->click();
        ClosePopups();
        c.Edit_NewDB->setText("Drei");
        c.Btn_Next->click();
        c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        c.TrackBar_DBResolution->setValue(120);
        QCOMPARE(c.Label_DBResolution->text(), QString("[ResolutionLabel <0,0144> <120> <120>]"));
        c.Edit_DBSearchDir->setText(QString::fromStdString(PictureFolder(sandbox, 3)));
        c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        const std::string notAPicture = sandbox.root.File("notes.bmp");
        testing::WriteFile(notAPicture, "no picture");
        const std::string photo = sandbox.root.File("photo.bmp");
        WritePicture(photo, 400, 300, 1);
        const std::string mosaic = sandbox.root.File("mosaic.bmp");
        testing::WriteFile(mosaic, "yesterday");
        h.chooser.pictures = {notAPicture, photo};
        h.chooser.mosaics = {mosaic};
        c.Btn_Next->click();  // NoOpenPicture
        c.Btn_File_Open->click();
        c.Btn_File_Open->click();
        c.Btn_Next->click();  // NoSavePicture
        h.dialogs.Answer(ModalResult::Yes);
        c.Btn_File_Save->click();
        c.Btn_Next->click();
        c.Btn_Next->click();  // NoDataBaseChoosen
        c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
        c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));

        // The options page's figure; both warnings of the render, answered Yes.
        c.Spin_TileCount->setValue(20);
        c.Spin_TileResolution->setValue(8);
        QVERIFY2(c.Label_PictureSize->text().contains(QRegularExpression(R"(^\[SizeLabel <\d+> <\d+>\]$)")),
                 qPrintable(c.Label_PictureSize->text()));
        h.availableMemory = 1;
        h.dialogs.Answer(ModalResult::Yes);
        h.dialogs.Answer(ModalResult::Yes);
        c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));

        // Deleting the database from the edit page.
        for (int i = 0; i < 8 && !h.window->LayerActive("Layer_DBWelcome"); ++i) c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        if (c.CheckBox_DBWelcome_SearchDataBase->isChecked()) c.CheckBox_DBWelcome_SearchDataBase->click();
        c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        c.Btn_Next->click();
        h.dialogs.Answer(ModalResult::No);
        c.Btn_DBDel_DelDatabase->click();

        // Each of the original keys came with exactly its arguments, and none of them is empty.
        QStringList shown;
        for (const DialogRequest& request : h.dialogs.requests) {
            const OriginalKey* k = Original(request.source.section, request.source.key);
            if (!k) continue;
            shown << QString::fromLatin1(k->key);
            QCOMPARE(int(request.source.arguments.size()), k->arguments);
            QVERIFY2(request.text.starts_with(FormatPattern(Marker(*k), request.source.arguments)),
                     request.text.c_str());
            QVERIFY2(request.text.find("<>") == std::string::npos, request.text.c_str());
        }
        for (const char* key :
             {"NoOpenPicture", "ErrorOpenPicture", "NoSavePicture", "ConfirmFileOverwrite",
              "NoDataBaseChoosen", "NotEnoughMemory", "MoreTilesAsInDatabase", "ConfirmDatabaseDel"})
            QVERIFY2(shown.contains(key), key);
        // The highest tile index: three tiles are numbered 0 to 2.
        for (const DialogRequest& request : h.dialogs.requests) {
            if (request.source.key == "MoreTilesAsInDatabase")
                QCOMPARE(request.source.arguments, std::vector<std::string>{"2"});
        }
        QVERIFY(h.errors.isEmpty());
    }
};

PIXADRA_UI_TEST(LanguageContractTest);

}  // namespace pixadra::uitest

#include "LanguageContractTest.moc"
