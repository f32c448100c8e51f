// The options page's print size and likeness controls, the mosaic's file types in the save
// dialog, and the last page's likeness line: through the real widgets, with real renders.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>

#include "MosaicFileTypes.h"
#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "engine/adding/AddPictures.h"
#include "engine/matching/TileGrid.h"
#include "engine/render/RenderJob.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "pages/OptionsPage.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// Each helper looks up one control of the main window by its object name, so the tests read and
// set the real widgets.
QSpinBox* Dpi(Harness& h) {
    return Control<QSpinBox>(*h.window, "Spin_Options_Dpi");
}
QCheckBox* StoreDpi(Harness& h) {
    return Control<QCheckBox>(*h.window, "CheckBox_Options_StoreDpi");
}
QSpinBox* MinDistance(Harness& h) {
    return Control<QSpinBox>(*h.window, "Spin_Options_MinDistance");
}
QSpinBox* ColorCorrection(Harness& h) {
    return Control<QSpinBox>(*h.window, "Spin_Options_ColorCorrection");
}
QCheckBox* BestAssignment(Harness& h) {
    return Control<QCheckBox>(*h.window, "CheckBox_Options_BestAssignment");
}
QCheckBox* EveryTileOnce(Harness& h) {
    return Control<QCheckBox>(*h.window, "CheckBox_Options_EveryTileOnce");
}
QCheckBox* DetailMatching(Harness& h) {
    return Control<QCheckBox>(*h.window, "CheckBox_Options_DetailMatching");
}
QCheckBox* QuickDecode(Harness& h) {
    return Control<QCheckBox>(*h.window, "CheckBox_Options_QuickDecode");
}
QLabel* PrintSize(Harness& h) {
    return Control<QLabel>(*h.window, "Label_Options_PrintSize");
}
QLabel* DoneLikeness(Harness& h) {
    return Control<QLabel>(*h.window, "Label_Done_Likeness");
}
// The options page itself; its Request() builds a RenderRequest from the current state of the
// controls.
const OptionsPage& Options(Harness& h) {
    return *Control<OptionsPage>(*h.window, "Layer_Options");
}

// Writes a width by height BMP filled with one colour, with the channels given in red, green, blue
// order.
void WriteUniform(const std::string& path, int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    Bitmap picture(width, height);
    picture.Fill(red, green, blue);
    SaveBitmapAsBmp(picture, path);
}

// A photo whose left half is red and right half green, and a database "Farben" of three
// uniform tiles close to red, close to green and blue, which no cell is near.
struct RedGreenScene {
    // Path of the 240 by 180 BMP photo.
    std::string photo;
    // Path of the folder holding the three tile BMPs.
    std::string pictures;
};

// Both paths lie under the sandbox root. The photo's bytes are stored blue, green, red per pixel.
// For x < 120 a pixel is red 210, green 40, blue 40, and for the other half red 40, green 210. The
// red and green tiles are (170, 70, 70) and (70, 170, 70), each near one half. The blue tile (30,
// 30, 230) is near neither.
RedGreenScene MakeScene(const Sandbox& sandbox) {
    RedGreenScene scene{sandbox.root.File("photo.bmp"), sandbox.root.File("farben")};
    Bitmap photo(240, 180);
    for (int y = 0; y < photo.Height(); ++y) {
        uint8_t* row = photo.Row(y);
        for (int x = 0; x < photo.Width(); ++x) {
            const bool left = x < photo.Width() / 2;
            row[3 * x] = 40;                                         // blue
            row[3 * x + 1] = static_cast<uint8_t>(left ? 40 : 210);  // green
            row[3 * x + 2] = static_cast<uint8_t>(left ? 210 : 40);  // red
        }
    }
    SaveBitmapAsBmp(photo, scene.photo);
    CreateFolders(scene.pictures);
    WriteUniform(scene.pictures + "/red.bmp", 160, 120, 170, 70, 70);
    WriteUniform(scene.pictures + "/green.bmp", 160, 120, 70, 170, 70);
    WriteUniform(scene.pictures + "/blue.bmp", 160, 120, 30, 30, 230);
    return scene;
}

// From the welcome page: the scene's database, its photo and `output`, to the options page
// with 48 tiles, each of which may fill every cell.
void OpenOptions(Harness& h, const RedGreenScene& scene, const std::string& output) {
    h.c.Btn_Next->click();
    h.c.CheckBox_DBWelcome_SearchDataBase->click();
    ClosePopups();
    // The radio is clicked only when it is not already checked.
    if (!h.c.Radio_DBWelcome_New->isChecked()) h.c.Radio_DBWelcome_New->click();
    h.c.Edit_NewDB->setText("Farben");
    h.c.Btn_Next->click();  // to the source page
    h.c.Btn_Next->click();  // a folder: to the adding page
    h.c.Edit_DBSearchDir->setText(QString::fromStdString(scene.pictures));
    // Tile resolution 100 for the adding.
    h.c.TrackBar_DBResolution->setValue(100);
    h.c.Btn_Next->click();
    // Adding finished and the wizard moved on to the file page; the QVERIFY makes the helper
    // return early if it did not.
    QVERIFY(h.window->LayerActive("Layer_File"));
    // The scripted chooser answers the next Open with the photo and the next Save with `output`.
    h.chooser.pictures.push_back(scene.photo);
    h.chooser.mosaics.push_back(output);
    h.c.Btn_File_Open->click();
    h.c.Btn_File_Save->click();
    h.c.CheckBox_File_CreateSourcesTable->setChecked(true);
    h.c.Btn_Next->click();
    // Ticks the first database in the list for the render.
    h.c.ListBox_DB->item(0)->setCheckState(Qt::Checked);
    h.c.Btn_Next->click();
    QVERIFY(h.window->LayerActive("Layer_Options"));
    // 48 tiles at tile resolution 8 with a use limit of 100, the same values the hand-built
    // request below uses.
    h.c.Spin_TileCount->setValue(48);
    h.c.Spin_TileResolution->setValue(8);
    h.c.Spin_MaxCount->setValue(100);
}

// Renders from the options page and comes back to it; the mosaic's bytes.
std::string RenderAndReturn(Harness& h, const std::string& output) {
    h.c.Btn_Next->click();
    if (!h.window->LayerActive("Layer_Blend")) return "<not rendered>";
    h.c.Btn_Prev->click();
    return testing::ReadFileText(output);
}

// Checks whether the sources table written beside the mosaic (`output` plus ".source.csv")
// contains `picture`. It is a plain substring search.
bool TableNames(const std::string& output, const char* picture) {
    return testing::ReadFileText(output + ".source.csv").find(picture) != std::string::npos;
}

// Reads the 4-byte little-endian field at byte 38 of a BMP: the horizontal resolution in pixels
// per metre. `at` throws std::out_of_range when the string is shorter than 42 bytes, as the "<not
// rendered>" marker is.
uint32_t BmpPixelsPerMetre(const std::string& bmp) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<uint8_t>(bmp.at(38 + i));
    return value;
}

// The descriptions of the filters, in order.
QStringList Descriptions(const std::vector<FileFilter>& filters) {
    QStringList list;
    for (const FileFilter& f : filters) list << QString::fromStdString(f.description);
    return list;
}

}  // namespace

class RenderOptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void printSizeFollowsTilesWidthAndDpi() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string photo = sandbox.root.File("square.bmp");
        WritePicture(photo, 300, 300);
        h.chooser.pictures.push_back(photo);
        h.c.Btn_File_Open->click();
        h.c.Radio_Options_FormatType_Square->click();
        // Jumps straight to the options layer without walking through the wizard.
        h.window->ActivateLayer("Layer_Options");
        // 150 dpi is the starting value of the resolution box.
        QCOMPARE(Dpi(h)->value(), 150);
        const Messages& words = testing::ProgramWords();
        // Builds the expected label for a square mosaic: both sides equal, with the '.' of the
        // table replaced by the session's decimal separator.
        const auto expected = [&](const char* side) {
            std::string text = side;
            std::replace(text.begin(), text.end(), '.', h.session.messages.decimalSeparator.front());
            return QString::fromStdString(FormatLanguageWord(words, "Other", "PrintSizeLabel", {text, text}));
        };
        // 10 x 10 square tiles on a square photo: the mosaic is 10 tile widths a side.
        const struct {
            int tiles, width, dpi;
            const char* side;  // cm
        } steps[] = {
            {100, 30, 150, "5.1"},   // 300 px at 150 dpi: 2 in
            {100, 30, 300, "2.5"},   // the same at 300 dpi
            {100, 60, 300, "5.1"},   // twice the tile
            {400, 60, 300, "10.2"},  // 20 x 20 tiles
            {400, 60, 1, "3048.0"},  // 1200 px at 1 dpi
        };
        // The label must follow each change of count, width or dpi without a render.
        for (const auto& s : steps) {
            h.c.Spin_TileCount->setValue(s.tiles);
            h.c.Spin_TileResolution->setValue(s.width);
            Dpi(h)->setValue(s.dpi);
            QCOMPARE(PrintSize(h)->text(), expected(s.side));
        }
    }

    void theControlsReachTheRequestOnlyWhenSet() {
        Sandbox sandbox;
        Harness h(sandbox);
        // The request from untouched controls.
        RenderRequest request = Options(h).Request();
        const RenderRequest plain;
        // dpi stays 0 here although the box shows 150.
        QCOMPARE(request.dpi, 0);  // the resolution stays in the label until the box asks for it
        QCOMPARE(request.minDistance, plain.minDistance);
        QCOMPARE(request.colorCorrection, plain.colorCorrection);
        QVERIFY(request.assignment == TileAssignment::Random);
        QCOMPARE(request.minUses, 0);
        QVERIFY(request.match == TileMatch::Signature);
        QVERIFY(request.measureLikeness);
        // Every-tile-once starts disabled because the best assignment is off.
        QVERIFY(!EveryTileOnce(h)->isEnabled());

        // Every tile once only counts with the best assignment, which enables it.
        EveryTileOnce(h)->setChecked(true);
        // Checking the disabled box does not set minUses.
        QCOMPARE(Options(h).Request().minUses, 0);
        Dpi(h)->setValue(300);
        StoreDpi(h)->setChecked(true);
        MinDistance(h)->setValue(3);
        ColorCorrection(h)->setValue(40);
        BestAssignment(h)->setChecked(true);
        // Turning on the best assignment enables every-tile-once. Since that box is already
        // checked, minUses becomes 1 below.
        QVERIFY(EveryTileOnce(h)->isEnabled());
        request = Options(h).Request();
        // With StoreDpi checked, the box's 300 reaches the request.
        QCOMPARE(request.dpi, 300);
        QCOMPARE(request.minDistance, 3);
        QCOMPARE(request.colorCorrection, 40);
        QVERIFY(request.assignment == TileAssignment::Optimal);
        QCOMPARE(request.minUses, 1);
        QVERIFY(request.match == TileMatch::Signature);
        // The best assignment and the detail matching go together.
        QVERIFY(DetailMatching(h)->isEnabled());
        DetailMatching(h)->setChecked(true);
        QVERIFY(BestAssignment(h)->isEnabled());
        request = Options(h).Request();
        QVERIFY(request.assignment == TileAssignment::Optimal && request.match == TileMatch::Detail);
        QCOMPARE(request.minUses, 1);
        // Unchecking the best assignment disables every-tile-once again and minUses drops to 0.
        // Detail matching stays enabled on its own.
        BestAssignment(h)->setChecked(false);
        QVERIFY(!EveryTileOnce(h)->isEnabled());
        QVERIFY(DetailMatching(h)->isEnabled());
        request = Options(h).Request();
        QVERIFY(request.assignment == TileAssignment::Random && request.match == TileMatch::Detail);
        QCOMPARE(request.minUses, 0);
        DetailMatching(h)->setChecked(false);
        QVERIFY(Options(h).Request().match == TileMatch::Signature);
    }

    // Each Harness built on the same sandbox must start with the control values the previous one
    // left.
    void theControlsPersistAcrossTwoStarts() {
        Sandbox sandbox;
        {
            Harness first(sandbox);
            Dpi(first)->setValue(300);
            StoreDpi(first)->setChecked(true);
            MinDistance(first)->setValue(4);
            ColorCorrection(first)->setValue(25);
            BestAssignment(first)->setChecked(true);
            EveryTileOnce(first)->setChecked(true);
            QuickDecode(first)->setChecked(true);
            first.c.Btn_Next->click();
        }
        {
            Harness second(sandbox);
            QCOMPARE(Dpi(second)->value(), 300);
            QVERIFY(StoreDpi(second)->isChecked());
            QCOMPARE(MinDistance(second)->value(), 4);
            QCOMPARE(ColorCorrection(second)->value(), 25);
            QVERIFY(BestAssignment(second)->isChecked());
            // Every-tile-once comes back both checked and enabled, because the best assignment
            // comes back checked with it.
            QVERIFY(EveryTileOnce(second)->isChecked() && EveryTileOnce(second)->isEnabled());
            QVERIFY(!DetailMatching(second)->isChecked() && DetailMatching(second)->isEnabled());
            QVERIFY(QuickDecode(second)->isChecked());
            BestAssignment(second)->setChecked(false);
            DetailMatching(second)->setChecked(true);
            Dpi(second)->setValue(72);
            second.c.Btn_Next->click();
        }
        Harness third(sandbox);
        QVERIFY(!BestAssignment(third)->isChecked());
        QVERIFY(!EveryTileOnce(third)->isEnabled());
        // Detail matching survives without the best assignment, and the best-assignment box stays
        // enabled.
        QVERIFY(DetailMatching(third)->isChecked() && BestAssignment(third)->isEnabled());
        QCOMPARE(Dpi(third)->value(), 72);
        // Both kept together.
        BestAssignment(third)->setChecked(true);
        third.c.Btn_Next->click();
        Harness fourth(sandbox);
        QVERIFY(BestAssignment(fourth)->isChecked() && DetailMatching(fourth)->isChecked());
    }

    // Renders with every control off and compares the bytes with a render of a hand-built
    // RenderRequest. Each control is then switched on alone, and the test checks the change it
    // makes to the file or its sources table.
    void offRendersTodaysBytesAndEachControlChangesTheMosaic() {
        Sandbox sandbox;
        Harness h(sandbox);
        const RedGreenScene scene = MakeScene(sandbox);
        const std::string output = sandbox.root.File("mosaic.bmp");
        OpenOptions(h, scene, output);

        // All off: the bytes of a render without any of the controls.
        const std::string off = RenderAndReturn(h, output);
        // The hand-built request repeats what the wizard set: 240 by 180 input, 48 tiles of 8 by 6
        // (4:3 like the photo), use limit 100, database "Farben".
        RenderRequest plain;
        plain.inputPath = scene.photo;
        plain.inputWidth = 240;
        plain.inputHeight = 180;
        plain.outputPath = sandbox.root.File("plain.bmp");
        plain.databaseFolder = h.window->DataBaseFolder();
        plain.databaseNames = {"Farben"};
        plain.tileCount = 48;
        plain.tileWidth = 8;
        plain.tileHeight = 6;
        plain.useLimit = 100;
        QVERIFY(RenderMosaic(h.session, plain, nullptr).outcome == RenderOutcome::Previewed);
        QVERIFY(off == testing::ReadFileText(plain.outputPath));
        // 3780 pixels per metre is about 96 dpi (96 ÷ 0.0254).
        QCOMPARE(BmpPixelsPerMetre(off), 3780u);
        QVERIFY(TableNames(output, "red.bmp") && TableNames(output, "green.bmp"));
        // With the controls off, only the two near tiles appear in the sources table.
        QVERIFY(!TableNames(output, "blue.bmp"));

        // The chosen resolution goes into the file only when asked.
        Dpi(h)->setValue(300);
        // A changed dpi alone leaves the file byte for byte the same.
        QVERIFY(RenderAndReturn(h, output) == off);
        StoreDpi(h)->setChecked(true);
        const std::string stored = RenderAndReturn(h, output);
        // 300 dpi ÷ 0.0254 m ≈ 11811 pixels per metre.
        QCOMPARE(BmpPixelsPerMetre(stored), 11811u);
        // Bytes from offset 54 on, after the 14-byte file header and the 40-byte info header, must
        // match, so only the header changed.
        QVERIFY(stored.substr(54) == off.substr(54));  // the same pixels
        StoreDpi(h)->setChecked(false);

        // The best assignment with every tile once brings in the blue tile no cell is near.
        BestAssignment(h)->setChecked(true);
        EveryTileOnce(h)->setChecked(true);
        QVERIFY(RenderAndReturn(h, output) != off);
        QVERIFY(TableNames(output, "blue.bmp"));
        // Unchecking the best assignment also disables every-tile-once, so minUses returns to 0
        // without unchecking that box.
        BestAssignment(h)->setChecked(false);

        // Colour correction moves the tiles' colours towards their cells.
        ColorCorrection(h)->setValue(100);
        const std::string corrected = RenderAndReturn(h, output);
        // Same file size but other pixels. The blue tile still stays out, since colour correction
        // does not change which tiles are chosen here.
        QVERIFY(corrected.size() == off.size() && corrected != off);
        QVERIFY(!TableNames(output, "blue.bmp"));
        ColorCorrection(h)->setValue(0);

        // The detail matching measures the tiles once and keeps the figures beside the database.
        DetailMatching(h)->setChecked(true);
        RenderAndReturn(h, output);
        // The detail figures are written into the database folder as "Farben.detail".
        QVERIFY(FileExists(h.window->DataBaseFolder() + "Farben.detail"));
        // With the best assignment as well: every tile once still brings in the blue tile, and
        // the likeness line says that the tiles were matched by their detail.
        BestAssignment(h)->setChecked(true);
        EveryTileOnce(h)->setChecked(true);
        QVERIFY(RenderAndReturn(h, output) != off);
        QVERIFY(TableNames(output, "blue.bmp"));
        const std::string byDetail = GetLanguageWord(testing::ProgramWords(), "Other", "LikenessByDetail");
        // The part of the LikenessByDetail text after its "%s". The summary must end with it and
        // be longer than it, so the placeholder was filled.
        const std::string tail = byDetail.substr(byDetail.find("%s") + 2);
        const std::string& summary = h.window->State().likenessSummary;
        QVERIFY2(summary.size() > tail.size() && summary.ends_with(tail), summary.c_str());
        BestAssignment(h)->setChecked(false);
        DetailMatching(h)->setChecked(false);
        // The run must have asked for no dialogs and reported no errors.
        QVERIFY(h.dialogs.requests.empty());
        QVERIFY(h.errors.isEmpty());
    }

    // Both boxes start off; the add page's makes the tiles the engine's quick decoding makes,
    // the options page's goes into the render's request.
    void quickDecodingBoxesReachTheAddingAndTheRender() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(!h.c.CheckBox_DBAdd_QuickDecode->isChecked());
        QVERIFY(!QuickDecode(h)->isChecked());
        const std::string pictures = sandbox.root.File("fotos");
        CreateFolders(pictures);
        // An 800 by 600 JPEG at quality 90 as the only picture to add.
        const std::vector<uint8_t> jpeg = EncodeJpeg(MakePicture(800, 600, 3), 90);
        testing::WriteFile(pictures + "/foto.jpg", std::string(jpeg.begin(), jpeg.end()));
        h.c.Btn_Next->click();
        h.c.CheckBox_DBAdd_QuickDecode->setChecked(true);
        AddFromFolder(h, "Schnell", pictures);  // at resolution 100: the photo is read at half size
        const std::string added = h.window->DataBaseFolder() + "Schnell.dat";
        // Builds a database from the same folder directly through the engine, with and without
        // quick decoding. Only the quick one must match the file that the UI-driven adding wrote.
        for (const bool quick : {true, false}) {
            const std::string database = sandbox.root.File(quick ? "quick" : "full");
            AddPicturesToDatabase(h.session, pictures, database,
                                  {.targetArea = 100 * 100, .minArea = 50 * 50, .quickDecode = quick});
            QCOMPARE(testing::ReadFileText(added) == testing::ReadFileText(database + ".dat"), quick);
        }
        // The options page's box starts off and alone controls bands.quickDecode in the request.
        QVERIFY(!Options(h).Request().bands.quickDecode);
        QuickDecode(h)->setChecked(true);
        QVERIFY(Options(h).Request().bands.quickDecode);
    }

    void everyFormatPreviewsAndTheLastPageShowsTheLikeness_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("bmp") << "mosaic.bmp";
        QTest::newRow("png") << "mosaic.png";
        QTest::newRow("tiff") << "mosaic.tif";
        QTest::newRow("jpeg") << "mosaic.jpg";
        QTest::newRow("zoomable") << "mosaic.dzi";
    }
    void everyFormatPreviewsAndTheLastPageShowsTheLikeness() {
        QFETCH(QString, name);
        Sandbox sandbox;
        Harness h(sandbox);
        const RedGreenScene scene = MakeScene(sandbox);
        const std::string output = sandbox.root.File(name.toStdString());
        OpenOptions(h, scene, output);
        // One Next from the options page renders into the file chosen for this row's format.
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        QCOMPARE(h.window->OutputPath(), output);
        QVERIFY(FileExists(output));
        QVERIFY(!h.c.Image_Preview->Picture().Empty());
        // The PNG is cross-faded: the line then says it was measured before.
        const bool faded = name == "mosaic.png";
        // A blend factor of 40 cross-fades only the PNG; 0 leaves the others unfaded.
        h.c.TrackBar_BlendFactor->setValue(faded ? 40 : 0);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Done"));
        const auto word = [](const char* key) {
            return QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Other", key));
        };
        // In words on a scale of five marks: "Ähnlichkeit zum Bild: ●●●●○ sehr gut".
        const QString words = DoneLikeness(h)->text();
        // The text must start with the part of LikenessRating before its "%s".
        QVERIFY2(words.startsWith(word("LikenessRating").section("%s", 0, 0)), qPrintable(words));
        // The rating must show exactly five marks, counting filled U+25CF and empty U+25CB circles
        // together.
        QVERIFY2(words.count(QChar(0x25CF)) + words.count(QChar(0x25CB)) == 5, qPrintable(words));
        const QString fadedTail = word("LikenessBeforeFade").section("%s", 1, 1);
        QVERIFY(!fadedTail.isEmpty());
        // The LikenessBeforeFade tail (after its "%s") ends the text only for the faded PNG.
        QVERIFY2(words.endsWith(fadedTail) == faded, qPrintable(words));
        QVERIFY(DoneLikeness(h)->isVisible());
        // What would raise it: more tiles at least, and colour correction, which is off.
        auto* advice = Control<QLabel>(*h.window, "Label_Done_LikenessAdvice");
        QVERIFY(advice->isVisible());
        QVERIFY2(advice->text().contains(word("LikenessAdviceTiles")) &&
                     advice->text().contains(word("LikenessAdviceColorCorrection")),
                 qPrintable(advice->text()));
        // The figures in the tooltip. Every cell has a tile, and the two near tiles are used.
        const QString line = DoneLikeness(h)->toolTip();
        QVERIFY2(line.startsWith(word("LikenessSummary").section("%s", 0, 0)), qPrintable(line));
        // The same grid the render uses: the cell count must appear twice in the tooltip ("x of
        // x"), and " 2 " for the two tiles used.
        const GridSize grid = CalcTileGrid(240, 180, 48, TileShape::Landscape);
        const QString cells = QString::number(int64_t{grid.Columns} * grid.Rows);
        QVERIFY2(line.count(" " + cells + " ") == 2 && line.contains(" 2 "),
                 qPrintable(line));  // "49 von 49"
        QVERIFY(h.dialogs.requests.empty());
        QVERIFY(h.errors.isEmpty());
    }

    void theSaveDialogOffersTheFormatsBmpFirstAndAddsTheChosenExtension_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen");
        // Each row gives the index of the name filter to pick, the file name typed, and the name
        // SaveMosaic must return. Without an extension the chosen type's extension is added. A
        // typed extension of a known type is kept even under another filter. An unknown extension
        // gets the chosen one appended.
        QTest::newRow("BMP, no extension") << 0 << "Urlaub"
                                           << "Urlaub.bmp";
        QTest::newRow("PNG, no extension") << 1 << "Urlaub"
                                           << "Urlaub.png";
        QTest::newRow("TIFF") << 2 << "Urlaub"
                              << "Urlaub.tif";
        QTest::newRow("JPEG") << 3 << "Urlaub"
                              << "Urlaub.jpg";
        QTest::newRow("zoomable") << 4 << "Urlaub"
                                  << "Urlaub.dzi";
        QTest::newRow("a typed format wins") << 1 << "Urlaub.JPEG"
                                             << "Urlaub.JPEG";
        QTest::newRow("another extension") << 2 << "Urlaub.2024"
                                           << "Urlaub.2024.tif";
    }
    void theSaveDialogOffersTheFormatsBmpFirstAndAddsTheChosenExtension() {
        QFETCH(int, type);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        testing::TempFolder folder;
        const std::vector<FileFilter> types = MosaicFilters(testing::ProgramWords());
        // The filters must come in this order with BMP first, since the rows above pick types by
        // index.
        QCOMPARE(Descriptions(types), QStringList({"BMP-Bild, unkomprimiert (*.bmp)", "PNG-Bild (*.png)",
                                                   "TIFF-Bild (*.tif *.tiff)", "JPEG-Bild (*.jpg *.jpeg)",
                                                   "Zoombares Mosaik für den Browser (*.dzi)"}));
        QStringList offered;
        // The zero-delay timer fires once the dialog's own event loop is running inside
        // SaveMosaic. It finds the visible QFileDialog among the top-level widgets, picks the
        // row's filter and name, and accepts.
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(top);
                if (!dialog || !dialog->isVisible()) continue;
                offered = dialog->nameFilters();
                // QStringList::value returns an empty string for an index out of range.
                dialog->selectNameFilter(offered.value(type));
                dialog->selectFile(typed);
                static_cast<QDialog*>(dialog)->accept();  // as the dialog's button does
            }
        });
        QtFileChooser chooser(nullptr);
        const auto result = chooser.SaveMosaic(folder.File(""), types, "");
        // The dialog must have offered exactly the filter descriptions it was given.
        QCOMPARE(offered, Descriptions(types));
        QVERIFY(result.has_value());
        QCOMPARE(QString::fromStdString(*result), QString::fromStdString(folder.File(chosen.toStdString())));
    }

    // With a mosaic chosen, the dialog opens on it: its folder, its name and its type.
    void theSaveDialogOpensOnTheChosenFileAndType() {
        testing::TempFolder folder;
        CreateFolders(folder.File("Mosaike"));
        const std::vector<FileFilter> types = MosaicFilters(testing::ProgramWords());
        QString filter, name, directory;
        QTimer::singleShot(0, [&] {
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(top);
                if (!dialog || !dialog->isVisible()) continue;
                filter = dialog->selectedNameFilter();
                // "fileNameEdit" is the object name of the name field in Qt's own file dialog.
                name = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                // Canonical paths so that symbolic links in the temporary folder do not make equal
                // folders compare unequal.
                directory = QFileInfo(dialog->directory().absolutePath()).canonicalFilePath();
                static_cast<QDialog*>(dialog)->accept();
            }
        });
        QtFileChooser chooser(nullptr);
        const std::string chosen = folder.File("Mosaike/Urlaub.TIF");
        const auto result = chooser.SaveMosaic(folder.File(""), types, chosen);
        // Index 2 is TIFF in the order checked above; the upper-case ".TIF" still selects it.
        QCOMPARE(filter, QString::fromStdString(types[2].description));  // TIFF
        QCOMPARE(name, QString("Urlaub.TIF"));
        QCOMPARE(directory, QFileInfo(QString::fromStdString(folder.File("Mosaike"))).canonicalFilePath());
        QVERIFY(result.has_value());
        QCOMPARE(*result, chosen);
    }

    void theFilePageOffersTheMosaicTypes() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.chooser.mosaics.push_back(sandbox.root.File("mosaic.png"));
        h.c.Btn_File_Save->click();
        // The scripted chooser keeps the filters it was handed, and the File page must pass
        // exactly MosaicFilters' list.
        QCOMPARE(Descriptions(h.chooser.mosaicTypes), Descriptions(MosaicFilters(testing::ProgramWords())));
        QCOMPARE(h.window->OutputPath(), sandbox.root.File("mosaic.png"));
    }
};

PIXADRA_UI_TEST(RenderOptionsTest);

}  // namespace pixadra::uitest

#include "RenderOptionsTest.moc"
