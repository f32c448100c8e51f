// The picture, mosaic, search-folder and database-folder choices, the shortened paths in the
// labels, and the link icons.
#include <QFontMetrics>
#include <QSettings>
#include <QUrlQuery>
#include <QtTest>

#include "PathShortening.h"
#include "PreviewView.h"
#include "UiTestSupport.h"
#include "engine/adding/AddPictures.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::uitest {

// Each private slot is one QtTest test function, and a slot ending in _data supplies rows to the
// slot of the same name without the suffix.
class ChoicesTest : public QObject {
    Q_OBJECT

  private slots:
    void aChosenPictureLeavesItsSizeAndAPreview_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("previewWidth");
        QTest::addColumn<int>("previewHeight");
        // A 3000 by 2000 picture keeps its 1.5 aspect ratio in the preview, since 237/158 is also
        // 1.5; a 100 by 80 picture already fits and keeps its size.
        QTest::newRow("wide") << 3000 << 2000 << 237 << 158;
        QTest::newRow("small: never enlarged") << 100 << 80 << 100 << 80;
    }
    void aChosenPictureLeavesItsSizeAndAPreview() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, previewWidth);
        QFETCH(int, previewHeight);
        Sandbox sandbox;
        Harness h(sandbox);
        // The picture sits four folders deep, so the full path is long enough that the label may
        // have to shorten it.
        const std::string path = sandbox.root.File("a/b/c/d/picture.bmp");
        CreateFolders(sandbox.root.File("a/b/c/d"));
        WritePicture(path, width, height);
        // This path answers the picture request made by the Open click.
        h.chooser.pictures.push_back(path);
        h.c.Btn_File_Open->click();
        QCOMPARE(h.window->InputPath(), path);
        QCOMPARE(h.window->InputWidth(), width);
        QCOMPARE(h.window->InputHeight(), height);
        QCOMPARE(h.window->PreviewBitmap()->Width(), previewWidth);
        QCOMPARE(h.window->PreviewBitmap()->Height(), previewHeight);
        // The preview widget shows exactly the bitmap the window keeps.
        QVERIFY(h.c.Image_Preview->Picture() == *h.window->PreviewBitmap());
        const QString label = h.c.Label_File_in->text();
        QVERIFY(label.endsWith("picture.bmp"));
        // The label text ends in the file name and fits the label's width, so only leading folders
        // were dropped.
        QVERIFY(h.c.Label_File_in->fontMetrics().horizontalAdvance(label) <= h.c.Label_File_in->width());
    }

    void cancelOrAnUnreadablePictureForgetsThePathButKeepsThePreview() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string good = sandbox.root.File("good.bmp");
        const std::string broken = sandbox.root.File("broken.jpg");
        WritePicture(good, 300, 200);
        testing::WriteFile(broken, "not a picture");
        // With no file chosen, the label shows the Const/None word in parentheses.
        const QString none =
            "(" + QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "None")) + ")";
        // The four Open clicks below take these answers in order: good, broken, good, and then
        // nullopt for a cancelled dialog.
        h.chooser.pictures = {good, broken, good, std::nullopt};
        h.c.Btn_File_Open->click();
        // The preview of the good picture is kept, so the later failures can be shown to leave it
        // in place.
        const Bitmap preview = h.c.Image_Preview->Picture();

        h.c.Btn_File_Open->click();  // the broken one
        // The broken file raises exactly one dialog.
        QCOMPARE(h.dialogs.requests.size(), std::size_t{1});
        // The message goes on to say why: the file does not hold a picture.
        QCOMPARE(h.dialogs.requests[0].text,
                 FormatLanguageWord(testing::ProgramWords(), "Messages", "ErrorOpenPicture", {broken}) +
                     "\r\n\r\n" +
                     FormatLanguageWord(testing::ProgramWords(), "PictureLoadFailures", "Damaged",
                                        {"broken.jpg"}));
        QVERIFY(h.dialogs.requests[0].text.ends_with(
            "„broken.jpg“ ist beschädigt oder enthält kein lesbares Bild."));
        QCOMPARE(h.dialogs.requests[0].kind, DialogKind::Information);
        QCOMPARE(h.dialogs.requests[0].buttons.size(), std::size_t{1});
        QCOMPARE(h.dialogs.requests[0].buttons[0].result, ModalResult::Ok);
        // A failed load clears the path and the label, yet the size and preview of the earlier
        // picture stay.
        QVERIFY(h.window->InputPath().empty());
        QCOMPARE(h.c.Label_File_in->text(), none);
        QCOMPARE(h.window->InputWidth(), 300);
        QVERIFY(h.c.Image_Preview->Picture() == preview);

        h.c.Btn_File_Open->click();  // good again
        QCOMPARE(h.window->InputPath(), good);
        h.c.Btn_File_Open->click();  // cancelled
        // Cancelling clears the path the same way a failed load does, and the preview stays as
        // well.
        QVERIFY(h.window->InputPath().empty());
        QCOMPARE(h.c.Label_File_in->text(), none);
        QVERIFY(h.c.Image_Preview->Picture() == preview);
    }

    void theMosaicNameIsTakenAsTyped() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.chooser.mosaics = {sandbox.root.File("mosaic"), std::nullopt};
        h.c.Btn_File_Save->click();
        // The name is kept exactly as chosen, with no extension added.
        QCOMPARE(h.window->OutputPath(), sandbox.root.File("mosaic"));
        QVERIFY(h.c.Label_File_Out->text().endsWith("mosaic"));
        h.c.Btn_File_Save->click();
        QVERIFY(h.window->OutputPath().empty());
        QCOMPARE(
            h.c.Label_File_Out->text(),
            "(" + QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "None")) + ")");
    }

    void theSearchFolderFieldTakesTheChoiceOrEmpties() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.chooser.folders = {std::string("/pictures/holiday"), std::nullopt};
        h.c.dBitBtn3->click();
        QCOMPARE(h.c.Edit_DBSearchDir->text(), QString("/pictures/holiday"));
        // prompts records the prompt of each folder request; the last one must be the SearchDir
        // word.
        QCOMPARE(h.chooser.prompts.back(), GetLanguageWord(testing::ProgramWords(), "Const", "SearchDir"));
        h.c.dBitBtn3->click();
        // A cancelled choice empties the field rather than keeping the old folder.
        QVERIFY(h.c.Edit_DBSearchDir->text().isEmpty());
    }

    void aChosenDatabaseFolderIsStoredAndListed() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string folder = sandbox.root.File("elsewhere");
        const std::string pictures = sandbox.root.File("pictures");
        CreateFolders(pictures);
        CreateFolders(folder);
        WritePicture(pictures + "/one.bmp", 120, 90);
        testing::TestSession adding;
        // The database Strand is built inside folder first, so that choosing folder has something
        // to list.
        AddPicturesToDatabase(adding, pictures, folder + "/Strand", {.targetArea = 2500, .minArea = 100});
        h.c.Btn_Next->click();
        // Before the choice the window looks in its default folder, which holds no database.
        QCOMPARE(h.c.Combo_Existing_Add->count(), 0);
        h.chooser.folders = {folder, std::nullopt};
        h.c.Btn_ChooseSource_DBDir->click();
        // The window keeps the folder with a trailing slash, while the settings file below stores
        // it without one.
        QCOMPARE(h.window->DataBaseFolder(), folder + "/");
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Add), QString("Strand"));
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Del), QString("Strand"));
        QCOMPARE(h.c.ListBox_DB->count(), 1);
        // The settings file is read directly as INI, as the window wrote it.
        QSettings settings(QString::fromStdString(sandbox.SettingsFile()), QSettings::IniFormat);
        QCOMPARE(settings.value("DBDir").toString().toStdString(), folder);

        // Cancelled: the field empties, the folder stays in effect and the stored one stays too.
        h.c.Btn_ChooseSource_DBDir->click();
        QVERIFY(h.c.Edit_ChooseSource_DBDir->text().isEmpty());
        QCOMPARE(h.window->DataBaseFolder(), folder + "/");
        h.c.Btn_Next->click();
        // sync rereads the file, so the value read next reflects what the window wrote after the
        // Next click.
        settings.sync();
        QCOMPARE(settings.value("DBDir").toString().toStdString(), folder);
    }

    void theRootFolderEndsInOneSlash() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.chooser.folders = {std::string("/")};
        h.c.Btn_ChooseSource_DBDir->click();
        // Choosing "/" must give a single slash, not "//".
        QCOMPARE(h.window->DataBaseFolder(), std::string("/"));
    }

    // Each row is one stage of shortening, and the width the test passes is exactly that row's own
    // width.
    void pathsGiveWayFromTheFrontUntilTheyFit_data() {
        QTest::addColumn<QString>("fitting");
        QTest::newRow("whole") << "/alpha/beta/gamma/x.jpg";
        QTest::newRow("first folder") << "/.../beta/gamma/x.jpg";
        QTest::newRow("two folders") << "/.../gamma/x.jpg";
        QTest::newRow("all folders") << "/.../x.jpg";
        QTest::newRow("file name") << "x.jpg";
    }
    void pathsGiveWayFromTheFrontUntilTheyFit() {
        QFETCH(QString, fitting);
        const QFontMetrics metrics(QFont("Arial", 9));
        // Given exactly the width of one stage, ShortenPath must return that stage. It drops
        // leading folders one at a time behind "/.../" and falls back to the bare file name.
        QCOMPARE(ShortenPath("/alpha/beta/gamma/x.jpg", metrics, metrics.horizontalAdvance(fitting)),
                 fitting);
    }

    void theFileNameItselfIsNeverCut() {
        const QFontMetrics metrics(QFont("Arial", 9));
        // Even three pixels, far too narrow for any text, still yield the whole file name.
        QCOMPARE(ShortenPath("/a/b/a-rather-long-name.jpg", metrics, 3), QString("a-rather-long-name.jpg"));
    }

    void thePictureDialogListsItsTypesInOrder() {
        const char* const expected[][2] = {
            {"Alle (*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.hpi;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif)",
             "*.jpg;*.jpeg;*.bmp;*.gif;*.png;*.hpi;*.webp;*.tif;*.tiff;*.heic;*.heif;*.avif"},
            {"JPEG-Grafikdatei (*.jpg)", "*.jpg"},
            {"JPEG-Grafikdatei (*.jpeg)", "*.jpeg"},
            {"Bitmaps (*.bmp)", "*.bmp"},
            {"GIF-Grafikdatei (*.gif)", "*.gif"},
            {"PNG-Grafikdatei (*.png)", "*.png"},
            {"HPI-Grafikdatei (*.hpi) ", "*.hpi"},
            {"WebP-Grafikdatei (*.webp)", "*.webp"},
            {"TIFF-Grafikdatei (*.tif;*.tiff)", "*.tif;*.tiff"},
            {"HEIF-Grafikdatei (*.heic;*.heif;*.avif)", "*.heic;*.heif;*.avif"},
        };
        const auto& filters = PictureFilters();
        QCOMPARE(filters.size(), std::size(expected));
        for (std::size_t i = 0; i < filters.size(); ++i) {
            QCOMPARE(QString::fromStdString(filters[i].description), QString(expected[i][0]));
            std::string joined;
            // The patterns are joined with ";" so they compare against the expected column.
            for (const auto& p : filters[i].patterns) joined += (joined.empty() ? "" : ";") + p;
            QCOMPARE(QString::fromStdString(joined), QString(expected[i][1]));
        }
    }

    void linkIconsOpenTheWebPageAndAMailNamingTheProgram() {
        Sandbox sandbox;
        Harness h(sandbox);
        // Both clicks add to h.openedUrls, one URL each, in click order.
        h.c.Image_WWW->click();
        h.c.Image_Email->click();
        QCOMPARE(h.openedUrls.size(), std::size_t{2});
        QCOMPARE(h.openedUrls[0].scheme(), QString("https"));
        QCOMPARE(h.openedUrls[1].scheme(), QString("mailto"));
        // A mailto URL with an empty path names no recipient.
        QVERIFY(h.openedUrls[1].path().isEmpty());  // the user fills in the recipient
        // The subject is compared fully decoded, so a space encoded in the URL matches the plain
        // "Pixadra 4.1.0".
        QCOMPARE(QUrlQuery(h.openedUrls[1]).queryItemValue("subject", QUrl::FullyDecoded),
                 QString("Pixadra 4.1.0"));
    }
};

PIXADRA_UI_TEST(ChoicesTest);

}  // namespace pixadra::uitest

#include "ChoicesTest.moc"
