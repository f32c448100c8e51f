// The wizard walked as a new user would, through its buttons, with the dialogs and file
// choices answered by the test and the files on disk checked at each step.
#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QTimer>
#include <QtTest>

#include "DataBaseNames.h"
#include "PreviewView.h"
#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "engine/database/IndexFormat.h"
#include "engine/matching/TileGrid.h"
#include "imaging/PictureLoader.h"
#include "imaging/TileShape.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// Matches items by the database name stored under kDataBaseNameRole, not by their shown text, and
// reports the check state of the first match. A name that no item carries gives false, so a
// database that has left the list counts as unchecked.
bool IsChecked(const QListWidget* list, const QString& name) {
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->data(kDataBaseNameRole).toString() == name)
            return list->item(i)->checkState() == Qt::Checked;
    }
    return false;
}

// Reads every byte of each row, three per pixel; for a 2 by 1 picture that is 6 bytes. Any byte
// below 255 gives false at once. A picture with no rows counts as all white.
bool AllWhite(const Bitmap& picture) {
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* row = picture.Row(y);
        for (int x = 0; x < 3 * picture.Width(); ++x) {
            if (row[x] != 255) return false;
        }
    }
    return true;
}

// Needs a non-empty list of rows that all exist, because the first one is dereferenced. The
// current row moves with NoUpdate so the selection just made stays as it is; {3, 5} leaves rows 3
// and 5 selected and row 3 current.
void SelectRows(QListWidget* list, std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->item(row)->setSelected(true);
    list->setCurrentRow(*rows.begin(), QItemSelectionModel::NoUpdate);
}

}  // namespace

// Every slot builds its own Sandbox and Harness, so no files, dialog answers or window state carry
// over from one test to the next.
class WalkThroughTest : public QObject {
    Q_OBJECT

  private slots:
    // One continuous session. Each step relies on the database "Urlaub", the page reached and the
    // dialog answers left by the steps before it, so steps cannot be moved or dropped on their
    // own.
    void aNewUserBuildsADatabaseEditsItAndRendersAMosaic() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(h.window->LayerActive("Layer_Welcome"));
        QVERIFY(!h.c.Btn_Prev->isEnabled());
        const std::string dbFolder = sandbox.documents + "/Pixadra/";
        // The database path without an extension: IndexRecords takes it as it is, and the checks
        // below add ".dat" or ".idx~" themselves.
        const std::string db = dbFolder + "Urlaub";

        // Welcome -> database page; no database yet, so only a new one can be named.
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QVERIFY(h.c.Btn_Prev->isEnabled());
        // This click turns on adding. With no database on disk yet, only the new-database choice
        // is open, and its name field holds the language's word for "new".
        h.c.CheckBox_DBWelcome_SearchDataBase->click();
        QVERIFY(!h.c.Radio_DBWelcome_Existing->isEnabled());
        QVERIFY(h.c.Radio_DBWelcome_New->isChecked());
        QCOMPARE(h.c.Edit_NewDB->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "New")));

        // A name made only of characters that names may not hold is refused.
        h.c.Edit_NewDB->setText("/:*?");
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("NoDataBaseName | information | OK"));
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        // The refused name leaves the sync option disabled, because the wizard never reached the
        // adding page.
        QVERIFY(!h.c.CheckBox_DBAdd_Sync->isEnabled());

        // Six pictures into the new database "Urlaub".
        const std::string pictures = PictureFolder(sandbox, 6);
        h.c.CheckBox_DBWelcome_SearchDataBase->click();  // off and on again, as a user might
        AddFromFolder(h, "Urlaub", pictures);
        QVERIFY(h.window->LayerActive("Layer_File"));
        // Six records in the index and a data file that is not empty. The hidden Cancel button and
        // the cleared busy state show the run had finished when the page changed.
        QCOMPARE(IndexRecords(db), int64_t{6});
        QVERIFY(FileSize(db + ".dat") > 0);
        QVERIFY(h.c.Btn_Cancel->isHidden());
        QVERIFY(!h.window->Busy());

        // Back to the adding page; a second run is cancelled before its first picture.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        // "Abbrechen" is pressed as soon as it shows, while the window is busy adding.
        bool cancelShown = false;
        // The 0 ms timer fires from the event processing the adding run does while it is busy. It
        // waits until Cancel shows, notes whether the window was busy with "Weiter" disabled at
        // that moment, and then stops itself so it clicks only once.
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!h.c.Btn_Cancel->isVisible()) return;
            cancelShown = h.window->Busy() && !h.c.Btn_Next->isEnabled();
            watch.stop();
            h.c.Btn_Cancel->click();
        });
        watch.start(0);
        // The click returns only once the second run has ended. Stopping the timer afterwards
        // covers the case where Cancel never showed; cancelShown then stays false and the check
        // fails.
        h.c.Btn_Next->click();
        watch.stop();
        QVERIFY(cancelShown);
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        // The cancel flag is clear again and the index still holds six records, so the cancelled
        // run wrote nothing and left no cancel behind for the next run.
        QVERIFY(!h.session.cancel);
        QVERIFY(h.c.Btn_Cancel->isHidden());
        QCOMPARE(IndexRecords(db), int64_t{6});

        // Editing: delete lines 3 and 5, leave with "Weiter": the index loses them.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        // On the way back, the existing-database combo now offers the database just made and has
        // it chosen.
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Add), QString("Urlaub"));
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        // Choosing deletion unchecks the search choice, opens the combo of databases to edit and
        // closes the field for a new name.
        QVERIFY(!h.c.CheckBox_DBWelcome_SearchDataBase->isChecked());
        QVERIFY(h.c.Combo_Existing_Del->isEnabled());
        QVERIFY(!h.c.Edit_NewDB->isEnabled());
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        QCOMPARE(h.c.Label_Database->text(), QString("Urlaub"));
        QCOMPARE(h.c.ListBox_DataBase->count(), 6);
        // Lines are numbered by row from 0, with the number, three spaces, a dash and three spaces
        // before the text.
        QVERIFY(h.c.ListBox_DataBase->item(4)->text().startsWith("4   -   "));
        h.c.ListBox_DataBase->setCurrentRow(2);
        // The resolution fact is the previewed tile's width and height joined by "x"; a 160 by 120
        // tile reads "160x120".
        QCOMPARE(h.c.Label_Resolution->text(), QString("%1x%2")
                                                   .arg(h.c.Image_Preview->Picture().Width())
                                                   .arg(h.c.Image_Preview->Picture().Height()));
        // Row 2 shows picture2.bmp, so the list follows the order in which the folder's pictures
        // were added.
        QVERIFY(h.c.Label_FileName->text().endsWith("picture2.bmp"));
        SelectRows(h.c.ListBox_DataBase, {3, 5});
        // The Delete key marks both selected lines. SelectRows left row 3 current, so the current
        // line is itself one of the deleted ones.
        QTest::keyClick(h.c.ListBox_DataBase, Qt::Key_Delete);
        // Deleted lines keep their numbers; the focused tile is gone, and so are its facts.
        const QString deleted =
            "*" + QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "Deleted")) + "*";
        QCOMPARE(h.c.ListBox_DataBase->item(3)->text(), "3   -   " + deleted);
        QCOMPARE(h.c.ListBox_DataBase->item(5)->text(), "5   -   " + deleted);
        // The current row stays on a deleted line. Its file name, source and resolution are
        // therefore empty and the preview holds no picture.
        QCOMPARE(h.c.ListBox_DataBase->currentRow(), 3);
        for (QLabel* fact : {h.c.Label_Resolution, h.c.Label_FileName, h.c.Label_SourceName})
            QVERIFY2(fact->text().isEmpty(), qPrintable(fact->text()));
        QVERIFY(h.c.Image_Preview->Picture().Empty());
        // A tile still there shows again.
        h.c.ListBox_DataBase->setCurrentRow(2);
        QVERIFY(h.c.Label_FileName->text().endsWith("picture2.bmp"));
        QCOMPARE(IndexRecords(db), int64_t{6});  // nothing written before "Weiter"
        // Taken before "Weiter" so the check below can show that saving rewrites only the index
        // and leaves the data file's size unchanged.
        const int64_t dataSize = FileSize(db + ".dat");
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        // Four records remain. The ".idx~" file is exactly a header plus six records, the size the
        // index had before the edit.
        QCOMPARE(IndexRecords(db), int64_t{4});
        QCOMPARE(FileSize(db + ".idx~"), int64_t{kIndexHeaderSize + 6 * kIndexRecordSize});
        QCOMPARE(FileSize(db + ".dat"), dataSize);

        // Back from the file page reloads the database; "Zurück" with deletions not saved asks
        // first, and "Nein" (the default) keeps them and the page; "Ja" drops them.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        // The reload shows the four tiles that were saved, not the six from before.
        QCOMPARE(h.c.ListBox_DataBase->count(), 4);
        SelectRows(h.c.ListBox_DataBase, {0});
        h.c.Btn_DBDel_Del->click();
        // The number of dialogs so far, so the checks below count only the prompts that follow.
        const std::size_t asked = h.dialogs.requests.size();
        // The answer is set before the click, because the click shows the dialog and waits for its
        // reply.
        h.dialogs.Answer(ModalResult::No);
        h.c.Btn_Prev->click();
        QCOMPARE(h.dialogs.requests.size(), asked + 1);
        QCOMPARE(LastMessage(h.dialogs), QString("DropTileDeletions | confirmation | Yes, No"));
        // Enter picks "Nein", so a hasty Enter keeps the marked deletions and the page.
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::No);
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        QCOMPARE(h.c.ListBox_DataBase->item(0)->text(), "0   -   " + deleted);
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QCOMPARE(IndexRecords(db), int64_t{4});
        // Without deletions, "Zurück" asks nothing.
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        // asked + 2 counts the "Nein" and the "Ja" prompt and nothing more: with no deletions
        // pending, going back asked nothing.
        QCOMPARE(h.dialogs.requests.size(), asked + 2);

        // Neither choice: straight to the file page; a picture and an output name without ".bmp".
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("NoOpenPicture | information | OK"));
        const std::string input = sandbox.root.File("photo.bmp");
        WritePicture(input, 400, 300, 3);
        // The chooser hands back the queued path in place of a file dialog; the input width of 400
        // confirms the picture was loaded.
        h.chooser.pictures.push_back(input);
        h.c.Btn_File_Open->click();
        QCOMPARE(h.window->InputWidth(), 400);
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("NoSavePicture | information | OK"));
        // The output name has no extension; the render is later expected to write to it with
        // ".bmp" added.
        const std::string output = sandbox.root.File("mosaic");
        h.chooser.mosaics.push_back(output);
        h.c.Btn_File_Save->click();
        // With this box checked, the render also writes a sources table next to the mosaic, under
        // the mosaic's name plus ".source.csv".
        h.c.CheckBox_File_CreateSourcesTable->setChecked(true);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_ChooseDataBase"));
        QCOMPARE(h.c.ListBox_DB->count(), 1);
        // The only database is listed and current but not checked, and the next "Weiter" is
        // refused until its box is checked.
        QCOMPARE(h.c.ListBox_DB->currentRow(), 0);
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("NoDataBaseChoosen | information | OK"));
        QVERIFY(h.window->LayerActive("Layer_ChooseDataBase"));
        h.c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(!h.c.Label_PictureSize->text().isEmpty());

        // 100 tiles from 4 with a use limit of 5: the supply warning, first No, then Yes.
        h.c.Spin_TileCount->setValue(100);
        h.c.Spin_TileResolution->setValue(8);
        // "Nein" to the supply warning must leave the page enabled and write no mosaic at all.
        h.dialogs.Answer(ModalResult::No);
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("MoreTilesAsInDatabase | warning | Yes, No"));
        // It says how many cells stay white: all but the 4 tiles times 5 uses.
        const GridSize grid = CalcTileGrid(400, 300, 100, TileShape::Landscape);
        // The count of white cells is the grid's cell count minus 4 tiles times 5 uses. Were the
        // grid 10 by 10, the text would hold "80 von 100".
        const QString white =
            QString("%1 von %2").arg(grid.Columns * grid.Rows - 20).arg(grid.Columns * grid.Rows);
        QVERIFY2(QString::fromStdString(h.dialogs.requests.back().text).contains(white),
                 h.dialogs.requests.back().text.c_str());
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(!FileExists(output + ".bmp"));
        QVERIFY(h.c.Layer_Options->isEnabled());
        // "Ja" runs the render. The output path gains ".bmp" because the chosen name lacked it.
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        QCOMPARE(h.window->OutputPath(), output + ".bmp");
        Bitmap mosaic;
        QVERIFY(LoadPicture(output + ".bmp", mosaic, kDefaultPictureCeiling));
        const GridSize cells = CalcTileGrid(400, 300, 100, TileShape::Landscape);
        const TilePixels tile = MosaicTileSize(8 * 6, TileShape::Landscape);
        // The saved mosaic is exactly the grid's columns and rows times one tile's pixel size, so
        // there is no border or rounding remainder.
        QCOMPARE(mosaic.Width(), cells.Columns * tile.width);
        QCOMPARE(mosaic.Height(), cells.Rows * tile.height);
        const std::string csv = testing::ReadFileText(output + ".bmp.source.csv");
        QVERIFY(!csv.empty());
        // The sources table names the tile pictures, whose names all contain "picture".
        QVERIFY(csv.find("picture") != std::string::npos);
        QVERIFY(!h.c.Image_Preview->Picture().Empty());
        QVERIFY(h.c.TrackBar_BlendFactor->isEnabled());
        // The tiles scaled for it stay with the session, for the next render.
        QCOMPARE(h.window->State().tileCache->Count(), std::size_t{4});

        // "Zurück" shows the options usable with a fresh grid; a second render comes back here.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(h.c.Layer_Options->isEnabled() && h.c.Spin_TileCount->isEnabled());
        QVERIFY(!h.c.Label_PictureSize->text().isEmpty());
        // The warning shows again on the second render, so "Ja" is set beforehand or the render
        // would stop on the options page.
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("MoreTilesAsInDatabase | warning | Yes, No"));
        QVERIFY(h.window->LayerActive("Layer_Blend"));

        // The cross-fade: the label follows the track bar, the preview changes, "Weiter" saves.
        h.c.TrackBar_BlendFactor->setValue(50);
        QCOMPARE(h.c.Label_Blend->text(), QString("50 %"));
        const Bitmap before = h.c.Image_Preview->Picture();
        h.c.Btn_Blend_Preview->click();
        // The preview button alone changes the shown picture once the factor is 50.
        QVERIFY(!(h.c.Image_Preview->Picture() == before));
        // The mosaic is read again after the preview and before "Weiter", so the comparison below
        // shows that "Weiter" wrote the cross-faded picture over the file.
        QVERIFY(LoadPicture(output + ".bmp", mosaic, kDefaultPictureCeiling));
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Done"));
        QCOMPARE(h.c.Btn_Next->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "Close")));
        QVERIFY(h.c.Btn_Next->icon().isNull());          // "Beenden" goes nowhere further: no forward arrow
        QVERIFY(!h.c.Image_Preview->Picture().Empty());  // the mosaic as saved
        // It names the mosaic and opens it or its folder.
        QVERIFY(Control<QLabel>(*h.window, "Label_Done_File")->text().endsWith("mosaic.bmp"));
        // The harness records the URLs the buttons ask to open, so nothing is really opened. The
        // first is the mosaic itself, the second its folder.
        Control<QPushButton>(*h.window, "Btn_Done_OpenMosaic")->click();
        Control<QPushButton>(*h.window, "Btn_Done_OpenFolder")->click();
        QCOMPARE(h.openedUrls.size(), std::size_t{2});
        QCOMPARE(h.openedUrls[0], QUrl::fromLocalFile(QString::fromStdString(output + ".bmp")));
        // Both sides are compared as canonical paths, so a symbolic link or a different spelling
        // of the sandbox folder does not matter.
        QCOMPARE(QFileInfo(h.openedUrls[1].toLocalFile()).canonicalFilePath(),
                 QFileInfo(QString::fromStdString(sandbox.root.Path())).canonicalFilePath());
        Bitmap blended;
        QVERIFY(LoadPicture(output + ".bmp", blended, kDefaultPictureCeiling));
        QCOMPARE(blended.Width(), mosaic.Width());
        // Same width as the mosaic but different pixels: the cross-fade changed the picture
        // without resizing it.
        QVERIFY(!(blended == mosaic));

        // The last page: "Zurück" starts over on the welcome page.
        h.c.Btn_Prev->click();
        // Starting over restores "Weiter" with its arrow icon and disables "Zurück" again, as on
        // the first page.
        QVERIFY(h.window->LayerActive("Layer_Welcome"));
        QCOMPARE(h.c.Btn_Next->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "Next")));
        QVERIFY(!h.c.Btn_Next->icon().isNull());
        QVERIFY(!h.c.Btn_Prev->isEnabled());
        // The harness collected no error over the whole walk.
        QVERIFY(h.errors.isEmpty());
    }

    // Two databases are made from the same four pictures. All of the walk's checks depend on which
    // of the two index files still exist.
    void goingBackFromTheCrossFadeKeepsTheCheckedDatabases() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        const std::string pictures = PictureFolder(sandbox, 4);
        AddFromFolder(h, "Berge", pictures);
        // From the file page, two steps back reach the database page: the first goes to the adding
        // page, the second to the database welcome page.
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_SearchDataBase->click();  // off, and on again in AddFromFolder
        AddFromFolder(h, "Meer", pictures);
        QVERIFY(h.window->LayerActive("Layer_File"));
        const std::string input = sandbox.root.File("photo.bmp");
        const std::string output = sandbox.root.File("mosaic.bmp");
        WritePicture(input, 200, 150, 2);
        h.chooser.pictures.push_back(input);
        h.chooser.mosaics.push_back(output);
        h.c.Btn_File_Open->click();
        h.c.Btn_File_Save->click();
        h.c.Btn_Next->click();
        QCOMPARE(h.c.ListBox_DB->count(), 2);
        // Both databases are checked, so the render draws on eight tiles.
        h.c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
        h.c.ListBox_DB->item(1)->setCheckState(Qt::Checked);
        h.c.Btn_Next->click();
        // 10 tiles from eight database tiles raises no supply warning; the check further down
        // expects no dialog at all.
        h.c.Spin_TileCount->setValue(10);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));

        // "Zurück" re-lists the databases: both stay checked and render again.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));
        // Looked up by name because the test does not rely on the order in which the two databases
        // are listed.
        QVERIFY(IsChecked(h.c.ListBox_DB, "Berge") && IsChecked(h.c.ListBox_DB, "Meer"));
        // A database that has gone from the folder loses its place and its check mark.
        RemoveFile(sandbox.documents + "/Pixadra/Meer.idx");
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_ChooseDataBase"));
        QCOMPARE(h.c.ListBox_DB->count(), 1);
        QVERIFY(IsChecked(h.c.ListBox_DB, "Berge"));
        h.c.Btn_Next->click();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        Bitmap mosaic;
        QVERIFY(LoadPicture(output, mosaic, kDefaultPictureCeiling));
        // A mosaic that is not all white shows the remaining database's tiles were really drawn.
        QVERIFY(!AllWhite(mosaic));
        QVERIFY(h.dialogs.requests.empty());

        // The last checked database gone: "Weiter" on the options page refuses before any work.
        RemoveFile(sandbox.documents + "/Pixadra/Berge.idx");
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));
        const std::string before = testing::ReadFileText(output);
        // Set so that a render started by mistake would get past its warning and change the file.
        // The unchanged bytes checked below therefore prove no render ran.
        h.dialogs.Answer(ModalResult::Yes);  // would be taken by a warning of the render job
        h.c.Btn_Next->click();
        // Exactly one dialog: the refusal, with nothing from a render job after it.
        QCOMPARE(h.dialogs.requests.size(), std::size_t{1});
        QCOMPARE(LastMessage(h.dialogs), QString("NoDataBaseChoosen | information | OK"));
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(!h.window->Busy());
        QVERIFY(testing::ReadFileText(output) == before);
        QVERIFY(h.errors.isEmpty());
    }

    // The tile list in columns: every line's dash stands at the same place, whatever digits
    // its number has ("11" is kerned closer than "09" in a proportional font), deleted or not.
    void theTileListLinesUpItsColumns() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        // Twelve pictures give numbers 0 to 11, so both one- and two-digit numbers appear.
        AddFromFolder(h, "Zwoelf", PictureFolder(sandbox, 12));
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        h.c.Btn_Next->click();
        QListWidget* list = h.c.ListBox_DataBase;
        QCOMPARE(list->count(), 12);
        SelectRows(list, {10});
        QTest::keyClick(list, Qt::Key_Delete);
        list->clearSelection();
        // Removing selection and current row keeps highlight colours out of the grabbed pixels.
        list->setCurrentRow(-1);
        list->scrollToTop();
        const QImage shown = list->viewport()->grab().toImage();
        // Each line's runs of ink from the left, split where at least 5 columns stay blank:
        // the number, the dash, the text.
        const auto runs = [&](const QRect& line) {
            QList<QPair<int, int>> found;
            int blank = 99;
            for (int x = line.left(); x <= line.right(); ++x) {
                bool ink = false;
                for (int y = line.top(); y <= line.bottom() && !ink; ++y)
                    ink = qGray(shown.pixel(x, y)) < 160;
                if (ink && blank >= 5) found.append({x, x});
                // found is never empty here, because the first ink column always appended a run.
                if (ink) found.last().second = x;
                blank = ink ? 0 : blank + 1;
            }
            return found;
        };
        const QRect first = list->visualItemRect(list->item(0));
        const QList<QPair<int, int>> firstRuns = runs(first);
        QVERIFY(firstRuns.size() >= 3);
        // A box from 2 pixels left of the dash run to 2 pixels right of it: the width of the run
        // plus 5. The box spans the line's full height.
        const QRect dash(firstRuns[1].first - 2, 0, firstRuns[1].second - firstRuns[1].first + 5,
                         first.height());
        const QImage firstDash = shown.copy(dash.translated(0, first.top()));
        for (int row = 1; row < 12; ++row) {
            const QRect line = list->visualItemRect(list->item(row));
            QVERIFY2(shown.copy(dash.translated(0, line.top())) == firstDash,
                     qPrintable(QString::number(row)));
        }
    }

    void longNamesInTheTileInformationEndInAnEllipsis() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        // Two nested folder names make the full path far longer than the label.
        const std::string folder =
            sandbox.root.File("a folder with a rather long name/and another one below it");
        CreateFolders(folder);
        const std::string name = "Sommerurlaub am Meer mit der ganzen Familie und den Nachbarn, Tag 14.bmp";
        const std::string description = "Abendstimmung am Hafen, kurz bevor die Fischerboote zurückkehrten";
        WritePicture(folder + "/" + name, 160, 120);
        // One "name;description" line in sources.list.txt gives the picture its source
        // description.
        testing::WriteFile(folder + "/sources.list.txt", name + ";" + description + "\n");
        AddFromFolder(h, "Lang", folder);
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        h.c.ListBox_DataBase->setCurrentRow(0);
        const QString ellipsis = QString(QChar(0x2026));
        for (QLabel* label : {h.c.Label_FileName, h.c.Label_SourceName}) {
            const QString text = label->text();
            // Each fact must fit within its label's width and show an ellipsis, so the text was
            // shortened rather than cut off by the label.
            QVERIFY2(label->fontMetrics().horizontalAdvance(text) <= label->width(), qPrintable(text));
            QVERIFY2(text.contains(ellipsis), qPrintable(text));
        }
        QVERIFY(h.c.Label_FileName->text().endsWith("Tag 14.bmp"));  // the middle gives way, not the end
        // The tooltips keep the full path and the full description that the labels shorten.
        QCOMPARE(h.c.Label_FileName->toolTip(), QString::fromStdString(folder + "/" + name));
        QCOMPARE(h.c.Label_SourceName->toolTip(), QString::fromStdString(description));
    }

    void aMosaicThatIsGoneCannotBeBlended() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        const std::string pictures = PictureFolder(sandbox, 3);
        AddFromFolder(h, "Tiere", pictures);
        const std::string input = sandbox.root.File("photo.bmp");
        WritePicture(input, 200, 150, 1);
        h.chooser.pictures.push_back(input);
        h.chooser.mosaics.push_back(sandbox.root.File("gone.bmp"));
        h.c.Btn_File_Open->click();
        h.c.Btn_File_Save->click();
        h.c.Btn_Next->click();
        h.c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
        h.c.Btn_Next->click();
        h.c.Spin_TileCount->setValue(50);
        // 50 cells from three tiles raises the supply warning; "Ja" is set beforehand so the
        // render goes ahead.
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        // The mosaic is removed after the render, so the blend preview has nothing to load.
        RemoveFile(sandbox.root.File("gone.bmp"));
        h.c.Btn_Blend_Preview->click();
        QCOMPARE(LastMessage(h.dialogs), QString("CanNotBlend | error | OK"));
        QCOMPARE(h.dialogs.requests.back().kind, DialogKind::Error);
        // It ends with which file did not load, and why.
        QVERIFY(h.dialogs.requests.back().text.ends_with(
            "\r\n\r\n" +
            FormatLanguageWord(testing::ProgramWords(), "PictureLoadFailures", "Missing", {"gone.bmp"})));
        QVERIFY(!h.window->Busy());
        // "Weiter" reports the same error and still moves to the last page, and it does not write
        // the mosaic anew.
        h.c.Btn_Next->click();
        QCOMPARE(LastMessage(h.dialogs), QString("CanNotBlend | error | OK"));
        QVERIFY(h.window->LayerActive("Layer_Done"));
        QVERIFY(!FileExists(sandbox.root.File("gone.bmp")));
    }

    void anIndexThatCannotBeReadEndsTheHandlerOnItsPage() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        AddFromFolder(h, "Weg", PictureFolder(sandbox, 2));
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        // Only the index is removed, after the page has been chosen, so the load fails inside the
        // "Weiter" handler.
        RemoveFile(sandbox.documents + "/Pixadra/Weg.idx");
        h.c.Btn_Next->click();
        // One error is reported. The page, its controls and "Weiter" are usable again, so the
        // failed handler left the window neither busy nor disabled.
        QCOMPARE(h.errors.size(), 1);
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QVERIFY(!h.window->Busy());
        QVERIFY(h.c.Layer_DBWelcome->isEnabled());
        QVERIFY(h.c.Btn_Next->isEnabled());
    }

    // "Zurück" from the file page reloads the database just edited. When that load fails (the
    // database has gone meanwhile), the edit page must not show (and "Weiter" there must not save)
    // the tiles loaded before: the wizard stays on the file page.
    void aReloadThatFailsOnTheWayBackStaysOnTheFilePage() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string dbFolder = sandbox.documents + "/Pixadra/";
        h.c.Btn_Next->click();
        AddFromFolder(h, "Beta", PictureFolder(sandbox, 3));
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_SearchDataBase->click();  // off, and on again in AddFromFolder
        AddFromFolder(h, "Alpha", PictureFolder(sandbox, 2));
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        // Beta is chosen explicitly for editing, so the reload on the way back is a reload of
        // Beta.
        ChooseDataBase(h.c.Combo_Existing_Del, "Beta");
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        QCOMPARE(h.c.ListBox_DataBase->count(), 3);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));

        // Beta, still chosen, disappears once the reload has begun.
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Del), QString("Beta"));
        QTimer watch;
        // The timer acts only once the window is busy, that is once the reload has started. It
        // removes Beta's index, so the reload itself fails.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!h.window->Busy()) return;
            watch.stop();
            RemoveFile(dbFolder + "Beta.idx");
        });
        watch.start(0);
        h.c.Btn_Prev->click();
        watch.stop();
        // One error, naming Beta. The wizard stays on the file page, idle and with "Zurück"
        // usable.
        QCOMPARE(h.errors.size(), 1);
        QVERIFY2(h.errors[0].contains("Beta"), qPrintable(h.errors[0]));
        QVERIFY(h.window->LayerActive("Layer_File"));
        QVERIFY(!h.window->Busy());
        QVERIFY(h.c.Btn_Prev->isEnabled());

        // The next "Zurück" edits what the folder holds now.
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        QCOMPARE(h.c.Label_Database->text(), QString("Alpha"));
        // With Beta gone, the next "Zurück" loads Alpha, and the list has exactly as many lines as
        // Alpha's index has records.
        QCOMPARE(h.c.ListBox_DataBase->count(), IndexRecords(dbFolder + "Alpha"));
    }

    void exportedTilesEndInBmpAndOverwritingAsksFirst() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        AddFromFolder(h, "Export", PictureFolder(sandbox, 2));
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_DelDataBase->click();
        ClosePopups();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        h.c.ListBox_DataBase->setCurrentRow(1);
        // Each typed name paired with the name expected on disk. A name ending in another
        // extension gains ".bmp", while ".BMP" in capitals is kept as it is.
        const struct {
            const char* typed;
            const char* written;
        } names[] = {{"tile.jpg", "tile.jpg.bmp"}, {"tile.BMP", "tile.BMP"}};
        for (const auto& n : names) {
            h.chooser.tileBitmaps.push_back(sandbox.root.File(n.typed));
            h.c.Btn_DBDel_SavePicture->click();
            Bitmap exported;
            QVERIFY2(LoadPicture(sandbox.root.File(n.written), exported, kDefaultPictureCeiling), n.written);
            // The exported picture has the resolution shown for the current tile.
            QCOMPARE(QString("%1x%2").arg(exported.Width()).arg(exported.Height()),
                     h.c.Label_Resolution->text());
        }
        // Over an existing file: No keeps it, Yes replaces it.
        testing::WriteFile(sandbox.root.File("tile.jpg.bmp"), "keep me");
        h.chooser.tileBitmaps.push_back(sandbox.root.File("tile.jpg"));
        h.dialogs.Answer(ModalResult::No);
        h.c.Btn_DBDel_SavePicture->click();
        QCOMPARE(LastMessage(h.dialogs), QString("ConfirmFileOverwrite | confirmation | Yes, No"));
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::No);  // Enter keeps it
        QCOMPARE(testing::ReadFileText(sandbox.root.File("tile.jpg.bmp")), std::string("keep me"));
        h.chooser.tileBitmaps.push_back(sandbox.root.File("tile.jpg"));
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_DBDel_SavePicture->click();
        // More than the 7 bytes of "keep me", so "Ja" overwrote the file with the tile.
        QVERIFY(FileSize(sandbox.root.File("tile.jpg.bmp")) > 7);

        // Deleting the whole database: No keeps it, Yes removes its files and goes back.
        h.dialogs.Answer(ModalResult::No);
        h.c.Btn_DBDel_DelDatabase->click();
        QCOMPARE(LastMessage(h.dialogs), QString("ConfirmDatabaseDel | confirmation | Yes, No"));
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::No);  // Enter keeps it
        QVERIFY(h.window->LayerActive("Layer_DBDel"));
        QVERIFY(FileExists(sandbox.documents + "/Pixadra/Export.idx"));
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_DBDel_DelDatabase->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QVERIFY(!FileExists(sandbox.documents + "/Pixadra/Export.idx"));
        QVERIFY(!FileExists(sandbox.documents + "/Pixadra/Export.dat"));
        // The removed database was the only one, so the delete combo is left empty.
        QCOMPARE(h.c.Combo_Existing_Del->count(), 0);
    }

    void closingTheWindowWhileAddingStopsBeforeTheNextPicture() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        const std::string pictures = PictureFolder(sandbox, 8);
        bool releasedWhileAdding = true;
        QTimer watch;
        // Closes the window as soon as Cancel shows during the run, and notes at that moment
        // whether the window had already let go of its resources.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!h.c.Btn_Cancel->isVisible()) return;
            watch.stop();
            h.window->close();
            releasedWhileAdding = h.window->ResourcesReleased();
        });
        watch.start(0);
        AddFromFolder(h, "Halb", pictures);
        watch.stop();
        // Resources stay held while the run is going and are let go once it has returned.
        QVERIFY(!releasedWhileAdding);
        QVERIFY(h.window->ResourcesReleased());
        // Fewer than eight records: the close stopped the run before all the pictures were added.
        QVERIFY(IndexRecords(sandbox.documents + "/Pixadra/Halb") < 8);
        QVERIFY(!h.session.cancel);  // the adding's "Weiter" cleared it after the run
        QVERIFY(h.errors.isEmpty());
    }

    void enterInTheDatabasePageActsAsWeiter() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        h.c.CheckBox_DBWelcome_SearchDataBase->click();
        h.c.Edit_NewDB->setText("Neu");
        // Return in the name field acts as "Weiter" and moves to the source page.
        QTest::keyClick(h.c.Edit_NewDB, Qt::Key_Return);
        QVERIFY(h.window->LayerActive("Layer_ChooseSource"));
        // Enter on the keypad acts the same as Return on a radio button, moving on to the adding
        // page.
        QTest::keyClick(h.c.Radio_ChooseSource_Folder, Qt::Key_Enter);
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
    }

    void anEmptySearchFolderAddsNothingAndMovesOn() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        // A folder that does not exist moves on to the file page without creating an index and
        // without showing any dialog.
        AddFromFolder(h, "Leer", sandbox.root.File("no such folder"));
        QVERIFY(h.window->LayerActive("Layer_File"));
        QVERIFY(!FileExists(sandbox.documents + "/Pixadra/Leer.idx"));
        QVERIFY(h.dialogs.requests.empty());
    }
};

PIXADRA_UI_TEST(WalkThroughTest);

}  // namespace pixadra::uitest

#include "WalkThroughTest.moc"
