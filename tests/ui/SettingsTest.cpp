// Settings kept between runs: what a first start stores, what a later start reads back, and
// where a damaged or older settings file stops the reading.
#include <QSettings>
#include <QtTest>

#include "UiTestSupport.h"
#include "engine/database/IndexFormat.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/SystemInfo.h"
#include "support/Text.h"
namespace pixadra::uitest {
namespace {

// Reads one key through a fresh QSettings on the sandbox's ini file, so the test sees what is on
// disk at that moment. An absent key comes back as "<missing>", which lets the expectations tell a
// key that was never written from one stored as empty.
QString Stored(const Sandbox& sandbox, const char* name) {
    QSettings settings(QString::fromStdString(sandbox.SettingsFile()), QSettings::IniFormat);
    return settings.value(name, QStringLiteral("<missing>")).toString();
}

// A settings file as an older or damaged run might have left it.
void WriteSettings(const Sandbox& sandbox, const std::string& lines) {
    // The sandbox creates only the settings folder, and SettingsFile() lies in its Pixadra
    // subfolder, so that folder is made first. The lines go under a "[General]" header, so callers
    // pass key=value lines, each ended by a newline.
    CreateFolders(sandbox.settings + "/Pixadra");
    testing::WriteFile(sandbox.SettingsFile(), "[General]\n" + lines);
}

// Apart from Version and DatabaseSync, each value differs from the first-start defaults checked in
// firstStartStoresTheInitialValues. A test can therefore tell a value that was read from one that
// fell back. DBDir is left out, and callers append it when they need it.
const char* const kCompleteSettings =
    "Version=4.1.0\nTileCount=3000\nTileResolution=40\nTileMaxCount=7\nDatabaseSearchDir=/pictures\n"
    "RekursiveSearch=1\nDatabaseSync=0\nDatabasePreview=1\nBlendFactor=37\nCreateSourcesTable=1\n"
    "DatabaseResolution=600\nRenderMovie_Time=9\n";

// A database of an older index format in the program's folder, where the start-up looks for
// databases when the settings name no folder; removed again at the end.
class OldDataBaseInProgramFolder {
  public:
    // The given name is used as the file name in the program's folder, with an ".idx" file holding
    // the altered header and an empty ".dat" beside it.
    explicit OldDataBaseInProgramFolder(const std::string& name) : path_(ExecutableFolder() + name) {
        std::vector<uint8_t> header = EncodeIndexHeader(0.0);
        header[18] = 2;  // the second version field of an older format
        testing::WriteFile(path_ + ".idx", std::string(header.begin(), header.end()));
        testing::WriteFile(path_ + ".dat", "");
    }
    // The program's folder lies outside the sandbox and is shared by the whole run, so both files
    // must go, or later starts would find this database too.
    ~OldDataBaseInProgramFolder() {
        RemoveFile(path_ + ".idx");
        RemoveFile(path_ + ".dat");
    }

  private:
    // The path without an extension; ".idx" and ".dat" are appended to it.
    std::string path_;
};

}  // namespace

// QtTest runs each private slot as one test. Each test builds its own Sandbox before any Harness,
// so no settings leak from one test into the next.
class SettingsTest : public QObject {
    Q_OBJECT

  private slots:
    // A new sandbox has no ini file, so the Harness's start-up writes the initial values. The
    // table also requires that the dialog-folder keys are not written at all.
    void firstStartStoresTheInitialValues() {
        Sandbox sandbox;
        Harness h(sandbox);
        const struct {
            const char* name;
            const char* value;
        } expected[] = {
            {"Version", "4.1.0"},        {"TileCount", "1000"},         {"TileResolution", "28"},
            {"TileMaxCount", "5"},       {"DatabaseSearchDir", ""},     {"RekursiveSearch", "0"},
            {"DatabaseSync", "0"},       {"DatabasePreview", "0"},      {"BlendFactor", "0"},
            {"CreateSourcesTable", "0"}, {"DatabaseResolution", "300"}, {"RenderMovie_Time", "5"},
            {"OpenDir", "<missing>"},    {"SaveDir", "<missing>"},      {"OpenDir_Movie", "<missing>"},
        };
        for (const auto& e : expected) QCOMPARE(Stored(sandbox, e.name), QString(e.value));
        // The trailing slash is part of the expected folder, both in the window and in the stored
        // DBDir.
        const std::string databases = sandbox.documents + "/Pixadra/";
        QVERIFY(FolderExists(databases));
        QCOMPARE(h.window->DataBaseFolder(), databases);
        QCOMPARE(Stored(sandbox, "DBDir"), QString::fromStdString(databases));
        QCOMPARE(h.c.Spin_TileResolution->value(), 28);
        // The expectations pair 28 with 21 here and 40 with 30 in valuesPersistAcrossTwoStarts,
        // three quarters each time.
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 21);
        // A first start stays on the welcome page, where Back has nothing to return to.
        QVERIFY(h.window->LayerActive("Layer_Welcome"));
        QVERIFY(!h.c.Btn_Prev->isEnabled());
    }

    // A plain file where the Pixadra settings folder would go keeps the folder from being created.
    void settingsThatCannotBeWrittenStillLetTheStartUpCaptionAndOffer() {
        Sandbox sandbox;
        // A file where the settings folder belongs: the first start cannot store anything.
        testing::WriteFile(sandbox.settings + "/Pixadra", "not a folder");
        OldDataBaseInProgramFolder old("Zz Old At First Start");
        // The Harness is not started yet, so the dialog's answer can be queued before the start-up
        // asks its question.
        Harness h(sandbox, false);
        h.dialogs.Answer(ModalResult::No);
        h.Start();
        // The caption must match the language file's text after trimming, which shows that
        // captions load even though the settings cannot be written.
        const auto ini = IniFile::Load(LanguageFilePath());
        QCOMPARE(h.c.Label_DBAdd_Sync_Desc->text(), QString::fromStdString(TrimBlanksAndControls(
                                                        *ini->Value("Components", "Label_DBAdd_Sync_Desc"))));
        // Exactly one question must come: the one about the old database. It must offer Yes first
        // and No second.
        QCOMPARE(h.dialogs.requests.size(), std::size_t{1});
        QVERIFY(h.dialogs.requests[0].text.find("Zz Old At First Start") != std::string::npos);
        QCOMPARE(h.dialogs.requests[0].kind, DialogKind::Confirmation);
        QCOMPARE(h.dialogs.requests[0].buttons.size(), std::size_t{2});
        QCOMPARE(h.dialogs.requests[0].buttons[0].result, ModalResult::Yes);
        QCOMPARE(h.dialogs.requests[0].buttons[1].result, ModalResult::No);
        // The save of the start-up's own "Weiter" reports the file it could not write.
        QCOMPARE(h.errors.size(), 1);
        // QVERIFY2 prints the actual message when the check fails.
        QVERIFY2(h.errors[0].contains("Pixadra.ini"), qPrintable(h.errors[0]));
    }

    // The inner block destroys the first window before the second is made, so the second start
    // reads only what the first one stored.
    void valuesPersistAcrossTwoStarts() {
        Sandbox sandbox;
        {
            Harness first(sandbox);
            first.c.Spin_TileCount->setValue(2500);
            first.c.Spin_TileResolution->setValue(40);
            first.c.Spin_MaxCount->setValue(9);
            first.c.Edit_DBSearchDir->setText("/somewhere/pictures");
            first.c.CheckBox_DBAdd_Rekursive->setChecked(true);
            first.c.CheckBox_DBAdd_Preview->setChecked(true);
            first.c.CheckBox_DBAdd_QuickDecode->setChecked(true);
            first.c.TrackBar_BlendFactor->setValue(37);
            first.c.CheckBox_File_CreateSourcesTable->setChecked(true);
            first.c.TrackBar_DBResolution->setValue(500);
            first.c.Spin_RenderMovie_1->setValue(12);
            // Clicking Next is what stores the values; changesWithoutWeiterAreNotKept shows that
            // nothing is kept without it.
            first.c.Btn_Next->click();
        }
        Harness second(sandbox);
        QCOMPARE(second.c.Spin_TileCount->value(), 2500);
        QCOMPARE(second.c.Spin_TileResolution->value(), 40);
        QCOMPARE(second.c.Spin_TileResolution_2->value(), 30);
        QCOMPARE(second.c.Spin_MaxCount->value(), 9);
        QCOMPARE(second.c.Edit_DBSearchDir->text(), QString("/somewhere/pictures"));
        QVERIFY(second.c.CheckBox_DBAdd_Rekursive->isChecked());
        // Sync was never touched, so it must still read unchecked after the round trip.
        QVERIFY(!second.c.CheckBox_DBAdd_Sync->isChecked());
        QVERIFY(second.c.CheckBox_DBAdd_Preview->isChecked());
        QVERIFY(second.c.CheckBox_DBAdd_QuickDecode->isChecked());
        QCOMPARE(second.c.TrackBar_BlendFactor->value(), 37);
        QVERIFY(second.c.CheckBox_File_CreateSourcesTable->isChecked());
        QCOMPARE(second.c.TrackBar_DBResolution->value(), 500);
        // The decimal comma comes from the German default locale that the test main sets.
        QVERIFY(second.c.Label_DBResolution->text().startsWith("0,25 Megapixel"));
        QCOMPARE(second.c.Label_Blend->text(), QString("37 %"));
        QCOMPARE(second.c.Spin_RenderMovie_1->value(), 12);
        QCOMPARE(second.window->DataBaseFolder(), sandbox.documents + "/Pixadra/");
    }

    // The value is changed after the start-up's own save and no Next click follows, so closing the
    // window must not store it. The second start therefore shows the default 5.
    void changesWithoutWeiterAreNotKept() {
        Sandbox sandbox;
        {
            Harness first(sandbox);
            first.c.Spin_MaxCount->setValue(9);
        }
        Harness second(sandbox);
        QCOMPARE(second.c.Spin_MaxCount->value(), 5);
    }

    // Values before the first missing or unreadable one are read, and every later one keeps its
    // default. With "TileMaxCount=seven", TileCount stays 3000, but maxCount 5, resolution 300 and
    // movieTime 5 are defaults. DBDir is appended last, so it is settled only when every earlier
    // value was read. An absent DatabaseSearchDir counts as empty rather than missing, so reading
    // goes on.
    void readingStopsAtTheFirstValueThatIsMissingOrBad_data() {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("tileCount");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("movieTime");
        QTest::addColumn<bool>("databaseFolderSettled");
        const QString all = kCompleteSettings;
        QTest::newRow("complete") << all << 3000 << 7 << 600 << 9 << true;
        QTest::newRow("no RenderMovie_Time")
            << QString(all).remove("RenderMovie_Time=9\n") << 3000 << 7 << 600 << 5 << false;
        QTest::newRow("TileMaxCount not a number")
            << QString(all).replace("TileMaxCount=7", "TileMaxCount=seven") << 3000 << 5 << 300 << 5 << false;
        QTest::newRow("TileCount missing")
            << QString(all).remove("TileCount=3000\n") << 1000 << 5 << 300 << 5 << false;
        QTest::newRow("missing search folder reads as empty")
            << QString(all).remove("DatabaseSearchDir=/pictures\n") << 3000 << 7 << 600 << 9 << true;
    }
    void readingStopsAtTheFirstValueThatIsMissingOrBad() {
        QFETCH(QString, settings);
        QFETCH(int, tileCount);
        QFETCH(int, maxCount);
        QFETCH(int, resolution);
        QFETCH(int, movieTime);
        QFETCH(bool, databaseFolderSettled);
        Sandbox sandbox;
        // The folder exists, so whenever reading gets as far as DBDir, the folder is kept and not
        // replaced.
        const std::string dbDir = sandbox.root.File("databases");
        CreateFolders(dbDir);
        WriteSettings(sandbox, settings.toStdString() + "DBDir=" + dbDir + "\n");
        Harness h(sandbox);
        QCOMPARE(h.c.Spin_TileCount->value(), tileCount);
        QCOMPARE(h.c.Spin_MaxCount->value(), maxCount);
        QCOMPARE(h.c.TrackBar_DBResolution->value(), resolution);
        QCOMPARE(h.c.Spin_RenderMovie_1->value(), movieTime);
        if (databaseFolderSettled) {
            // The window adds a trailing slash to the stored folder and shows the same text in the
            // source page's edit.
            QCOMPARE(h.window->DataBaseFolder(), dbDir + "/");
            QCOMPARE(h.c.Edit_ChooseSource_DBDir->text().toStdString(), dbDir + "/");
        } else {
            // When reading stopped before DBDir, the window uses the program's folder and leaves
            // the edit empty.
            QCOMPARE(h.window->DataBaseFolder(), ExecutableFolder());
            QVERIFY(h.c.Edit_ChooseSource_DBDir->text().isEmpty());
            // The start-up's "Weiter" stored every value, so the next start reads them all.
            QCOMPARE(Stored(sandbox, "RenderMovie_Time"), QString::number(movieTime));
            // The test expects the stored DBDir to keep the value from the file, without a slash,
            // even though the window uses the program's folder.
            QCOMPARE(Stored(sandbox, "DBDir").toStdString(), dbDir);
        }
    }

    // Any non-zero number reads as checked here. The start-up's save then writes the checkbox back
    // as "1".
    void aBooleanStoredAsTwoReadsTrueAndIsWrittenBackAsOne() {
        Sandbox sandbox;
        WriteSettings(
            sandbox,
            QString(kCompleteSettings).replace("RekursiveSearch=1", "RekursiveSearch=2").toStdString());
        Harness h(sandbox);
        QVERIFY(h.c.CheckBox_DBAdd_Rekursive->isChecked());
        QCOMPARE(Stored(sandbox, "RekursiveSearch"), QString("1"));
    }

    // The stored values are passed to the controls, which hold them to their own limits: 5 becomes
    // 10 and 5000 becomes 1000.
    void valuesOutsideARangeAreClampedByTheControl() {
        Sandbox sandbox;
        WriteSettings(sandbox, QString(kCompleteSettings)
                                   .replace("TileCount=3000", "TileCount=5")
                                   .replace("DatabaseResolution=600", "DatabaseResolution=5000")
                                   .toStdString());
        Harness h(sandbox);
        QCOMPARE(h.c.Spin_TileCount->value(), 10);
        QCOMPARE(h.c.TrackBar_DBResolution->value(), 1000);
    }

    // DBDir names a folder that was never created. The start-up falls back to the documents'
    // Pixadra folder and stores that folder in its place.
    void aStoredDatabaseFolderThatIsGoneIsReplaced() {
        Sandbox sandbox;
        WriteSettings(sandbox, std::string(kCompleteSettings) + "DBDir=" + sandbox.root.File("gone") + "/\n");
        Harness h(sandbox);
        QCOMPARE(h.window->DataBaseFolder(), sandbox.documents + "/Pixadra/");
        QCOMPARE(Stored(sandbox, "DBDir").toStdString(), sandbox.documents + "/Pixadra/");
    }

    // OpenDir becomes the folder of the chosen picture. SaveDir becomes the folder of the chosen
    // mosaic path, even though "out" was never created. No movie is chosen, so OpenDir_Movie must
    // stay absent.
    void dialogFoldersAreStoredOnlyForChosenFiles() {
        Sandbox sandbox;
        const std::string picture = sandbox.root.File("pictures/photo.bmp");
        CreateFolders(sandbox.root.File("pictures"));
        WritePicture(picture, 40, 30);
        {
            Harness first(sandbox);
            first.window->ActivateLayer("Layer_File");
            // The chooser answers the open dialog with the picture and the save dialog with the
            // mosaic path, in that order.
            first.chooser.pictures.push_back(picture);
            first.chooser.mosaics.push_back(sandbox.root.File("out/mosaic"));
            first.c.Btn_File_Open->click();
            first.c.Btn_File_Save->click();
            first.c.Btn_Next->click();
        }
        QCOMPARE(Stored(sandbox, "OpenDir").toStdString(), sandbox.root.File("pictures"));
        QCOMPARE(Stored(sandbox, "SaveDir").toStdString(), sandbox.root.File("out"));
        QCOMPARE(Stored(sandbox, "OpenDir_Movie"), QString("<missing>"));
        // The second chooser has nothing queued, so both dialogs count as cancelled. They still
        // record the folders they opened in, in the order open, then save.
        Harness second(sandbox);
        second.window->ActivateLayer("Layer_File");
        second.c.Btn_File_Open->click();
        second.c.Btn_File_Save->click();
        QCOMPARE(second.chooser.initialDirs,
                 (std::vector<std::string>{sandbox.root.File("pictures"), sandbox.root.File("out")}));
    }
};

// Adds a factory for this class to the registry during static initialisation, before the test main
// walks the registry.
PIXADRA_UI_TEST(SettingsTest);

}  // namespace pixadra::uitest

#include "SettingsTest.moc"
