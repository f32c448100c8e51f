// The wizard and the user's work: a stopped add is continued without duplicates, a render can
// be stopped and leaves the old mosaic whole, choices survive "Zurück", the cross-fade preview
// follows the kept share, the options page says which typed value it took, and the keys.
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QProgressBar>
#include <QTimer>
#include <QtTest>
#include <chrono>
#include <filesystem>

#include "PreviewView.h"
#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "engine/crossfade/CrossFade.h"
#include "imaging/Resampling.h"
#include "support/FileSystem.h"

namespace pixadra::uitest {
namespace {

// How the user stops long work.
enum class Stop { Button, Escape, CloseWindow };

// Stops the work as soon as "Abbrechen" shows and `ready` holds; records whether the window was
// busy then.
class StopWhen {
  public:
    StopWhen(Harness& h, std::function<bool()> ready, Stop how = Stop::Button) {
        QObject::connect(&watch_, &QTimer::timeout, [&h, ready = std::move(ready), how, this] {
            if (!h.c.Btn_Cancel->isVisible() || !ready()) return;
            watch_.stop();
            cancelShown = h.window->Busy() && !h.c.Btn_Next->isEnabled();
            switch (how) {
                case Stop::Button:
                    h.c.Btn_Cancel->click();
                    break;
                case Stop::Escape:
                    QTest::keyClick(h.window.get(), Qt::Key_Escape);
                    break;
                case Stop::CloseWindow:
                    h.window->close();
                    break;
            }
        });
        watch_.start(0);
    }
    bool cancelShown = false;

  private:
    QTimer watch_;
};

}  // namespace

class KeepingWorkTest : public QObject {
    Q_OBJECT

  private slots:
    // A stopped run into a new database made it: it is now that existing database, with syncing
    // offered and ticked and its resolution fixed, so "Weiter" adds only the rest.
    void aStoppedAddIsContinuedWithoutDuplicates() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string db = sandbox.documents + "/Pixadra/Alle";
        const std::string pictures = PictureFolder(sandbox, 8);
        h.c.Btn_Next->click();
        h.c.CheckBox_DBAdd_Preview->setChecked(true);  // events pass after every picture
        StopWhen stop(h, [&] { return IndexRecords(db) >= 2; });
        AddFromFolder(h, "Alle", pictures);
        QVERIFY(stop.cancelShown);
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        const int64_t stored = IndexRecords(db);
        QVERIFY(stored >= 2 && stored < 8);
        QVERIFY(h.c.Radio_DBWelcome_Existing->isChecked());
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Add), QString("Alle"));
        QCOMPARE(h.c.Combo_Existing_Add->currentText(), QString("Alle (%1 Kacheln)").arg(stored));
        QVERIFY(h.c.CheckBox_DBAdd_Sync->isEnabled() && h.c.CheckBox_DBAdd_Sync->isChecked());
        QVERIFY(!h.c.TrackBar_DBResolution->isEnabled());
        QCOMPARE(h.c.TrackBar_DBResolution->value(), 100);
        const QString summary = Control<QLabel>(*h.window, "Label_DBAdd_Summary")->text();
        QVERIFY2(summary.contains(QString("Hinzugefügt: %1 von 8").arg(stored)), qPrintable(summary));
        QVERIFY2(summary.contains(QString("abgebrochen, nicht mehr bearbeitet: %1").arg(8 - stored)),
                 qPrintable(summary));
        QCOMPARE(h.c.Label_Gauge->toolTip(), summary);

        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        QCOMPARE(IndexRecords(db), int64_t{8});
        // What the run did belongs to the adding page: the next page starts with an empty line.
        QVERIFY2(h.c.Label_Gauge->text().isEmpty(), qPrintable(h.c.Label_Gauge->text()));
        QVERIFY(h.c.Label_Gauge->toolTip().isEmpty());
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        const QString second = Control<QLabel>(*h.window, "Label_DBAdd_Summary")->text();
        QVERIFY2(second.contains(QString("%1 schon in der Datenbank").arg(stored)), qPrintable(second));
        QVERIFY(h.errors.isEmpty());
    }

    // A "new" database named like an existing one is added to as that one when the user agrees
    // ("Nein" stays for another name); a name taken by a database that cannot take tiles is
    // refused.
    void aNewNameOfAnExistingDatabaseAddsToIt() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string db = sandbox.documents + "/Pixadra/Urlaub";
        const std::string pictures = PictureFolder(sandbox, 3);
        h.c.Btn_Next->click();
        AddFromFolder(h, "Urlaub", pictures);
        QCOMPARE(IndexRecords(db), int64_t{3});
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        h.c.CheckBox_DBWelcome_SearchDataBase->click();  // off, and on again in AddFromFolder
        h.dialogs.Answer(ModalResult::No);
        AddFromFolder(h, "Urlaub", pictures);
        QCOMPARE(LastMessage(h.dialogs), QString("DataBaseExists | confirmation | Yes, No"));
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::Yes);
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QVERIFY(h.c.Radio_DBWelcome_New->isChecked());
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_ChooseSource"));
        h.c.Btn_Next->click();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        QCOMPARE(IndexRecords(db), int64_t{3});
        // A name whose database cannot take tiles (damaged, or of an older format) is refused.
        const std::string damaged = sandbox.documents + "/Pixadra/Kaputt";
        testing::WriteFile(damaged + ".idx", std::string(12, 'x'));
        testing::WriteFile(damaged + ".dat", "");
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        h.c.CheckBox_DBWelcome_SearchDataBase->click();
        AddFromFolder(h, "Kaputt", pictures);
        QCOMPARE(LastMessage(h.dialogs), QString("DataBaseNameTaken | information | OK"));
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QCOMPARE(testing::ReadFileText(damaged + ".idx"), std::string(12, 'x'));
    }

    // "Abbrechen", Escape and closing the window stop a render: the mosaic written before stays
    // as it was, nothing partial is left, and the options page shows again, usable.
    void aRenderCanBeStoppedAndLeavesTheOldMosaic() {
        for (const Stop how : {Stop::Button, Stop::Escape, Stop::CloseWindow}) {
            Sandbox sandbox;
            Harness h(sandbox);
            const std::string output = sandbox.root.File("out/mosaic.bmp");
            CreateFolders(sandbox.root.File("out"));
            testing::WriteFile(output, "the mosaic of yesterday");
            h.dialogs.Answer(ModalResult::Yes);  // its name chosen knowingly
            ReachOptions(h, sandbox, 6, output);
            QVERIFY(h.window->LayerActive("Layer_Options"));
            h.c.Spin_TileCount->setValue(20);
            StopWhen stop(
                h, [] { return true; }, how);
            h.c.Btn_Next->click();
            QVERIFY(stop.cancelShown);
            QCOMPARE(testing::ReadFileText(output), std::string("the mosaic of yesterday"));
            int files = 0;
            for ([[maybe_unused]] const auto& entry :
                 std::filesystem::directory_iterator(sandbox.root.File("out")))
                ++files;
            QCOMPARE(files, 1);
            QVERIFY(h.errors.isEmpty());
            if (how == Stop::CloseWindow) continue;
            QVERIFY(h.window->LayerActive("Layer_Options"));
            QVERIFY(!h.window->Busy() && h.c.Layer_Options->isEnabled() && h.c.Btn_Next->isEnabled());
            QVERIFY(h.c.Btn_Cancel->isHidden());
            QVERIFY(!h.session.cancel);
            // A render not stopped goes on to the cross-fade.
            h.c.Btn_Next->click();
            QVERIFY(h.window->LayerActive("Layer_Blend"));
        }
    }

    // "Beste Zuordnung": while the tiles are assigned the bar and its label climb, and "Abbrechen" stops the
    // render within half a second, the old mosaic kept and the options page usable again.
    void theBestAssignmentShowsProgressAndStopsSoon() {
        using Clock = std::chrono::steady_clock;
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("out/mosaic.bmp");
        CreateFolders(sandbox.root.File("out"));
        testing::WriteFile(output, "the mosaic of yesterday");
        h.dialogs.Answer(ModalResult::Yes);  // its name chosen knowingly, and any warning
        ReachOptions(h, sandbox, 40, output);
        QVERIFY(h.window->LayerActive("Layer_Options"));
        Control<QCheckBox>(*h.window, "CheckBox_Options_BestAssignment")->setChecked(true);
        h.c.Spin_TileCount->setValue(4000);
        h.c.Spin_MaxCount->setValue(100);  // 40 tiles used 100 times: the supply just suffices
        const auto* bar = Control<QProgressBar>(*h.window, "Gauge_Main");
        std::vector<int> climbing;  // the bar's values while the tiles are assigned, as they rise
        Clock::time_point clicked{};
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!h.c.Label_Gauge->text().startsWith("Beste Zuordnung") || bar->value() <= 0) return;
            if (climbing.empty() || bar->value() > climbing.back()) climbing.push_back(bar->value());
            if (climbing.size() < 3) return;
            watch.stop();
            clicked = Clock::now();
            h.c.Btn_Cancel->click();
        });
        watch.start(0);
        h.c.Btn_Next->click();
        const double stopping = std::chrono::duration<double>(Clock::now() - clicked).count();
        QVERIFY2(clicked != Clock::time_point{}, "the bar never climbed while the tiles were assigned");
        QVERIFY2(stopping < 0.5, qPrintable(QString::number(stopping)));
        QCOMPARE(testing::ReadFileText(output), std::string("the mosaic of yesterday"));
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(!h.window->Busy() && h.c.Btn_Next->isEnabled() && !h.session.cancel);
        QVERIFY(h.errors.isEmpty());
    }

    // From the database choice back to the file page, the picture and the mosaic file stay chosen.
    void goingBackKeepsTheChosenFiles() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("mosaic.bmp");
        ReachOptions(h, sandbox, 3, output);
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        QVERIFY(h.c.Label_File_in->text().endsWith("photo.bmp"));
        QVERIFY(h.c.Label_File_Out->text().endsWith("mosaic.bmp"));
        QVERIFY(!h.c.Image_Preview->Picture().Empty());
        const std::size_t asked = h.dialogs.requests.size();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_ChooseDataBase"));
        QCOMPARE(h.dialogs.requests.size(), asked);
        // Back from the file page, the database just added to is the one chosen.
        h.c.Btn_Prev->click();
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        h.c.Btn_Prev->click();
        QCOMPARE(ChosenDataBase(h.c.Combo_Existing_Add), QString("Urlaub"));
    }

    // The cross-fade page opens with the preview of the share its slider shows; its save can be
    // stopped.
    void theBlendPreviewFollowsTheKeptShare() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("mosaic.bmp");
        ReachOptions(h, sandbox, 6, output);
        h.c.Spin_TileCount->setValue(20);
        h.c.TrackBar_BlendFactor->setValue(60);  // kept from an earlier run
        h.c.Btn_Next->click();
        const std::size_t asked = h.dialogs.requests.size();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        Bitmap blended, fitted;
        CrossFadeFailure failure;
        QVERIFY(CrossFadeTheBitmaps(output, sandbox.root.File("photo.bmp"), 20, TileShape::Landscape, 60,
                                    blended, &failure, kDefaultPictureCeiling));
        QVERIFY(FitIntoBox(blended, fitted, h.c.Image_Preview->Width(), h.c.Image_Preview->Height()));
        QVERIFY(h.c.Image_Preview->Picture() == fitted);
        // "Abbrechen" stops the cross-fade before it is saved: the mosaic and the page stay.
        const std::string mosaic = testing::ReadFileText(output);
        StopWhen stop(h, [] { return true; });
        h.c.Btn_Next->click();
        QVERIFY(stop.cancelShown);
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        QVERIFY(testing::ReadFileText(output) == mosaic);
        QVERIFY(!h.session.cancel && h.c.Btn_Next->isEnabled() && h.c.Btn_Cancel->isHidden());
        QVERIFY(h.errors.isEmpty() && h.dialogs.requests.size() == asked);
    }

    // A typed width off the shape's step and a count below the least: the fields and the note
    // show the values taken. A mosaic too large for a BMP file, or of no cell, is said in red.
    void theOptionsPageSaysWhatItTook() {
        Sandbox sandbox;
        Harness h(sandbox);
        ReachOptions(h, sandbox, 3, sandbox.root.File("mosaic.bmp"));
        auto* taken = Control<QLabel>(*h.window, "Label_Options_Taken");
        h.c.Radio_Options_FormatType_Landscape->click();
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // Typed, then the focus moves on, as a user leaves the field.
        const auto type = [&](QSpinBox* spin, const char* text) {
            spin->setFocus();
            QLineEdit* edit = spin->findChild<QLineEdit*>();
            edit->selectAll();
            QTest::keyClicks(QApplication::focusWidget(), text);
            h.c.Spin_MaxCount->setFocus();
            return QTest::qWaitFor([spin] { return !spin->hasFocus(); });
        };
        QVERIFY(type(h.c.Spin_TileResolution, "30"));
        QCOMPARE(h.c.Spin_TileResolution->value(), 28);
        QVERIFY2(taken->text().contains("28 statt 30"), qPrintable(taken->text()));
        // The note stands in for the size explanation, not over the controls below it.
        auto* explanation = Control<QLabel>(*h.window, "Label_Options_7");
        QVERIFY(!taken->isHidden() && explanation->isHidden());
        QCOMPARE(taken->geometry(), explanation->geometry());
        QVERIFY(type(h.c.Spin_TileCount, "5"));
        QCOMPARE(h.c.Spin_TileCount->value(), 10);
        QVERIFY2(taken->text().contains("10 Kacheln statt 5"), qPrintable(taken->text()));

        const struct {
            int count, width;
            const char* said;
        } sizes[] = {{1000, 20000, "Zu groß für eine BMP-Datei"},
                     {100000, 28, "Zu viele Kacheln für dieses Bild"}};
        for (const auto& size : sizes) {
            h.c.Spin_TileCount->setValue(size.count);
            h.c.Spin_TileResolution->setValue(size.width);
            QVERIFY2(h.c.Label_PictureSize->text().startsWith(size.said),
                     qPrintable(h.c.Label_PictureSize->text()));
            QCOMPARE(h.c.Label_PictureSize->palette().color(QPalette::WindowText), QColor(Qt::red));
        }
    }

    // Enter presses "Weiter", which is the default button; the header's links show their focus.
    void enterPressesWeiter() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(h.c.Btn_Next->isDefault());
        QTest::keyClick(h.window.get(), Qt::Key_Return);
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QTest::keyClick(h.c.CheckBox_DBWelcome_DelDataBase, Qt::Key_Enter);
        QVERIFY(h.window->LayerActive("Layer_File"));
        // Escape without work to stop does nothing.
        QTest::keyClick(h.window.get(), Qt::Key_Escape);
        QVERIFY(h.window->LayerActive("Layer_File"));
        for (QToolButton* link : {h.c.Image_Email, h.c.Image_WWW}) {
            QVERIFY(link->focusPolicy() & Qt::TabFocus);
            QVERIFY(link->styleSheet().contains(":focus"));
        }
    }
};

PIXADRA_UI_TEST(KeepingWorkTest);

}  // namespace pixadra::uitest

#include "KeepingWorkTest.moc"
