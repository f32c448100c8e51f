// The options page: tile proportions, the mosaic's size figure and its colour, the grid
// preview, and the resolution label of the adding page.
#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <QWheelEvent>
#include <QtTest>

#include "PreviewView.h"
#include "UiTestSupport.h"
#include "engine/render/RenderJob.h"
#include "imaging/MosaicFormat.h"

namespace pixadra::uitest {
namespace {

// Returns the line edit inside a spin box. The tests type into it and read its text, because
// value() shows only what has been committed, not what is being typed.
QLineEdit* EditOf(QSpinBox* spin) {
    return spin->findChild<QLineEdit*>();
}

// A started window with a chosen picture of the given size.
void ChoosePicture(Harness& h, int width, int height) {
    // The picture is written into the sandbox and its path queued on the harness chooser. The Open
    // click then takes that path as if the user had picked it.
    const std::string path = h.sandbox.root.File("input.bmp");
    WritePicture(path, width, height);
    h.chooser.pictures.push_back(path);
    h.c.Btn_File_Open->click();
}

// Maps the shape codes read back through ShapeCode to their radio buttons: 2 is landscape, 1 is
// portrait, and any other value is square.
QRadioButton* ShapeRadio(Harness& h, int shape) {
    return shape == 2   ? h.c.Radio_Options_FormatType_Landscape
           : shape == 1 ? h.c.Radio_Options_FormatType_Portrait
                        : h.c.Radio_Options_FormatType_Square;
}

}  // namespace

// Each test builds its own Sandbox and Harness, so settings files and chosen pictures never carry
// from one test to the next.
class OptionsTest : public QObject {
    Q_OBJECT

  private slots:
    void shapesKeepTheTileInProportion() {
        Sandbox sandbox;
        Harness h(sandbox);
        // The window starts in landscape with a width of 28, as the later tests also assume.
        QCOMPARE(ShapeCode(h.window->FormatType()), 2);
        const struct {
            int shape;
            int width, height;
        } steps[] = {{0, 28, 28}, {1, 27, 36}, {2, 24, 18}, {0, 24, 24}, {2, 24, 18}};
        for (const auto& s : steps) {
            ShapeRadio(h, s.shape)->click();
            QCOMPARE(ShapeCode(h.window->FormatType()), s.shape);
            QCOMPARE(h.c.Spin_TileResolution->value(), s.width);
            QCOMPARE(h.c.Spin_TileResolution_2->value(), s.height);
        }
    }

    void widthsSnapToTheShapesStep_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<int>("typed");  // as the spin arrows or the settings set it
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        // Landscape widths fall to the multiple of 4 below, with the height at three quarters: 30
        // and 31 give 28 x 21, and 32 stays with 24.
        QTest::newRow("landscape 30") << 2 << 30 << 28 << 21;
        QTest::newRow("landscape 31") << 2 << 31 << 28 << 21;
        QTest::newRow("landscape 32") << 2 << 32 << 32 << 24;
        // Widths under the shape's smallest tile are raised to it: landscape 3 becomes 4 x 3.
        QTest::newRow("landscape below minimum") << 2 << 3 << 4 << 3;
        // Portrait widths fall to a multiple of 3 with the height at four thirds: 31 gives 30 x
        // 40. Square has no step, so 31 stays.
        QTest::newRow("portrait 31") << 1 << 31 << 30 << 40;
        QTest::newRow("square 31") << 0 << 31 << 31 << 31;
    }
    void widthsSnapToTheShapesStep() {
        QFETCH(int, shape);
        QFETCH(int, typed);
        QFETCH(int, width);
        QFETCH(int, height);
        Sandbox sandbox;
        Harness h(sandbox);
        ShapeRadio(h, shape)->click();
        // setValue commits at once, so the snap and the partner height follow without any focus
        // change.
        h.c.Spin_TileResolution->setValue(typed);
        QCOMPARE(h.c.Spin_TileResolution->value(), width);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), height);
        // The edit's text must show the snapped width too, not the 30 or 31 that was set.
        QCOMPARE(EditOf(h.c.Spin_TileResolution)->text(), QString::number(width));
    }

    void typedWidthsReachTheStepOnlyWhenComplete_data() {
        QTest::addColumn<int>("shape");
        QTest::addColumn<QString>("typed");  // keys as a user types them; empty: the field is emptied
        QTest::addColumn<bool>("enter");     // finished with Enter, else by leaving the field
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("landscape 30, Enter") << 2 << "30" << true << 28 << 21;
        // 100 is already a multiple of 4, so it stays and pairs with 75.
        QTest::newRow("landscape 100, Enter") << 2 << "100" << true << 100 << 75;
        QTest::newRow("landscape 30, leaving the field") << 2 << "30" << false << 28 << 21;
        QTest::newRow("landscape 3 is below the minimum") << 2 << "3" << true << 4 << 3;
        QTest::newRow("portrait 31, leaving the field") << 1 << "31" << false << 30 << 40;
        QTest::newRow("square 31, Enter") << 0 << "31" << true << 31 << 31;
        // An emptied field commits as the landscape minimum 4 x 3, whether committed with Enter or
        // by leaving.
        QTest::newRow("emptied, Enter: the minimum") << 2 << "" << true << 4 << 3;
        QTest::newRow("emptied, leaving the field: the minimum") << 2 << "" << false << 4 << 3;
    }
    void typedWidthsReachTheStepOnlyWhenComplete() {
        QFETCH(int, shape);
        QFETCH(QString, typed);
        QFETCH(bool, enter);
        QFETCH(int, width);
        QFETCH(int, height);
        Sandbox sandbox;
        Harness h(sandbox);
        ShapeRadio(h, shape)->click();
        QSpinBox* spin = h.c.Spin_TileResolution;
        // Kept so the test can show that typing alone leaves the partner height untouched.
        const int heightBefore = h.c.Spin_TileResolution_2->value();
        // Key events reach the spin box only when its window is active and it has focus. If
        // activation fails, qWaitForWindowActive fails the test here.
        h.window->activateWindow();
        spin->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // Focus may sit on the spin box itself or on its inner edit, so keys go to whichever
        // widget holds it.
        QWidget* keyboard = QApplication::focusWidget();
        QVERIFY(keyboard == spin || keyboard == EditOf(spin));
        // Selecting all makes the typed keys replace the current 28 rather than add to it. A
        // single Backspace then clears the field.
        EditOf(spin)->selectAll();
        if (typed.isEmpty()) {
            QTest::keyClick(keyboard, Qt::Key_Backspace);
        } else {
            QTest::keyClicks(keyboard, typed);
        }
        // Nothing is brought to the step while typing.
        QCOMPARE(EditOf(spin)->text(), typed);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), heightBefore);

        // A typed width is committed either by Return or by moving focus to another spin box.
        // QTRY_VERIFY waits, since the focus change may arrive later.
        if (enter) {
            QTest::keyClick(keyboard, Qt::Key_Return);
        } else {
            h.c.Spin_MaxCount->setFocus();
            QTRY_VERIFY(!spin->hasFocus());
        }
        // Only after the commit are the value, the partner height and the edit text all brought to
        // the step.
        QCOMPARE(spin->value(), width);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), height);
        QCOMPARE(EditOf(spin)->text(), QString::number(width));
    }

    void arrowsAndTheWheelStepAtOnce() {
        Sandbox sandbox;
        Harness h(sandbox);
        QSpinBox* spin = h.c.Spin_TileResolution;
        QCOMPARE(spin->value(), 28);
        // One arrow press moves by a whole landscape step of 4, from 28 to 32, not by 1.
        QTest::keyClick(spin, Qt::Key_Up);
        QCOMPARE(spin->value(), 32);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 24);
        // A wheel event at the widget's centre with an angle delta of -120 is one notch down.
        // Sending it directly needs no real cursor over the widget.
        const QPointF centre(spin->width() / 2.0, spin->height() / 2.0);
        QWheelEvent down(centre, spin->mapToGlobal(centre), QPoint(), QPoint(0, -120), Qt::NoButton,
                         Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &down);
        QCOMPARE(spin->value(), 28);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 21);
        // Portrait first snaps 28 to 27. Down then steps by 3 to 24, paired with 32.
        h.c.Radio_Options_FormatType_Portrait->click();
        QTest::keyClick(spin, Qt::Key_Down);
        QCOMPARE(spin->value(), 24);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 32);
    }

    void weiterTakesAWidthStillBeingTyped() {
        Sandbox sandbox;
        Harness h(sandbox);
        EditOf(h.c.Spin_TileResolution)->selectAll();
        // The "30" is typed but not committed before the button is pressed.
        QTest::keyClicks(EditOf(h.c.Spin_TileResolution), "30");
        // Clicking Next must commit the pending text, snapping it to 28 before the value is
        // stored.
        h.c.Btn_Next->click();  // on the welcome page; "Weiter" stores the settings
        QCOMPARE(h.c.Spin_TileResolution->value(), 28);
        // The stored value is read back from the sandbox's INI file, so the test checks what was
        // written to disk and not only the widget.
        QSettings stored(QString::fromStdString(sandbox.SettingsFile()), QSettings::IniFormat);
        QCOMPARE(stored.value("TileResolution").toInt(), 28);
    }

    void fromSquareWidthTwoToPortraitClampsToTheMinimum() {
        Sandbox sandbox;
        Harness h(sandbox);
        // Square has no step, so a width of 2 is accepted and pairs with height 2.
        h.c.Radio_Options_FormatType_Square->click();
        h.c.Spin_TileResolution->setValue(2);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 2);
        // Portrait cannot go below 3 x 4, so the width 2 is raised to that minimum.
        h.c.Radio_Options_FormatType_Portrait->click();
        QCOMPARE(h.c.Spin_TileResolution->value(), 3);
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 4);
    }

    // The need is what the band-wise render of a BMP holds (BandRenderMemory).
    void sizeFigureIsBlackOnlyWhenTheMemoryHoldsTheMosaic_data() {
        QTest::addColumn<qint64>("beyondNeed");  // -1: no memory at all
        QTest::addColumn<bool>("red");
        // Exactly the need still shows red; only memory strictly above it turns the figure black.
        // No memory at all shows red.
        QTest::newRow("exactly the need") << qint64(0) << true;
        QTest::newRow("one byte more") << qint64(1) << false;
        QTest::newRow("nothing") << qint64(-1) << true;
    }
    void sizeFigureIsBlackOnlyWhenTheMemoryHoldsTheMosaic() {
        QFETCH(qint64, beyondNeed);
        QFETCH(bool, red);
        Sandbox sandbox;
        Harness h(sandbox);
        // A 1000 x 750 picture with 35 x 35 landscape tiles of 28 x 21 gives 980 x 735, and these
        // are the sides passed to BandRenderMemory.
        ChoosePicture(h, 1000, 750);
        h.window->ActivateLayer("Layer_Options");
        const int64_t need =
            BandRenderMemory(980, 735, h.c.Spin_TileResolution_2->value(), MosaicFormat::Bmp);
        // A beyondNeed of -1 stands for no free memory, so the harness then reports zero bytes.
        h.availableMemory = beyondNeed < 0 ? 0 : need + beyondNeed;
        // Setting availableMemory alone triggers nothing. Calling the slot directly makes the
        // figure and its colour be worked out again.
        h.window->Spin_TileCountChange(h.c.Spin_TileCount);
        QCOMPARE(h.c.Label_PictureSize->text(), QString("Größe des Mosaiks: 980 x 735 Pixel"));
        const QColor colour = h.c.Label_PictureSize->palette().color(QPalette::WindowText);
        QCOMPARE(colour, red ? QColor(Qt::red) : QColor(Qt::black));
    }

    void aHugeMosaicIsRedInsteadOfOverflowing() {
        Sandbox sandbox;
        Harness h(sandbox);
        // 2^62 bytes, about 4.6 x 10^18, is far beyond any normal need. Red here can come only
        // from a need past the 64-bit range that is still read as too large.
        h.availableMemory = int64_t{1} << 62;
        ChoosePicture(h, 1000, 750);
        h.window->ActivateLayer("Layer_Options");
        // 35 x 35 tiles of 10^8 x 7.5 x 10^7 pixels need about 10^21 bytes.
        h.c.Spin_TileResolution->setValue(100000000);
        h.window->Spin_TileCountChange(h.c.Spin_TileCount);
        // 3,500,000,000 x 2,625,000,000 is more than a 32-bit int holds, so the sides themselves
        // must be shown in full.
        QVERIFY(h.c.Label_PictureSize->text().contains("3500000000 x 2625000000"));
        QCOMPARE(h.c.Label_PictureSize->palette().color(QPalette::WindowText), QColor(Qt::red));
    }

    // The figure is judged from the render's own plan: around a BMP's 4 GiB (30,000 x 30,000
    // fits), a JPEG's 65,500 pixels a side and the memory it is red exactly where the render
    // refuses or asks, and it names the limit met. 160 x 160 pixels in 64 square cells: the
    // mosaic is 8 tiles a side.
    void sizeFigureAgreesWithTheRender_data() {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("tile");
        QTest::addColumn<bool>("memory");  // false: none free
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("renderSays");  // empty: the render would go on
        const QString fits = "Größe des Mosaiks: %1 x %1 Pixel";
        // With 64 square cells there are 8 tiles a side: a tile of 3750 gives 30,000. The next
        // rows show memory and size limits separately, with a fitting text that is still red when
        // no memory is free.
        QTest::newRow("BMP 30000") << "m.bmp" << 3750 << true << fits.arg(30000) << false << "";
        QTest::newRow("BMP 30000, no memory")
            << "m.bmp" << 3750 << false << fits.arg(30000) << true << "NotEnoughMemory";
        QTest::newRow("BMP below 4 GiB")
            << "m.bmp" << 4729 << false << fits.arg(37832) << true << "NotEnoughMemory";
        // Tiles of 4729 and 4730 give 37,832 and 37,840 pixels a side, which lie on either side of
        // the BMP limit.
        QTest::newRow("BMP past 4 GiB")
            << "m.bmp" << 4730 << true << "Zu groß für eine BMP-Datei (37840 x 37840)" << true
            << "MosaicTooLarge";
        // 8187 x 8 = 65,496 stays within JPEG's 65,500 a side, while 8188 x 8 = 65,504 passes it.
        // TIFF takes the same 65,504 without complaint.
        QTest::newRow("JPEG 65496") << "m.jpg" << 8187 << true << fits.arg(65496) << false << "";
        QTest::newRow("JPEG 65496, no memory")
            << "m.jpg" << 8187 << false << fits.arg(65496) << true << "NotEnoughMemory";
        QTest::newRow("JPEG 65504")
            << "m.jpg" << 8188 << true
            << "Zu groß für eine JPEG-Datei (65504 x 65504, höchstens 65500 Pixel je Seite)" << true
            << "JpegTooLarge";
        QTest::newRow("TIFF 65504") << "m.tif" << 8188 << true << fits.arg(65504) << false << "";
    }
    void sizeFigureAgreesWithTheRender() {
        QFETCH(QString, output);
        QFETCH(int, tile);
        QFETCH(bool, memory);
        QFETCH(QString, text);
        QFETCH(bool, red);
        QFETCH(QString, renderSays);
        Sandbox sandbox;
        Harness h(sandbox);
        ChoosePicture(h, 160, 160);
        const std::string path = sandbox.root.File(output.toStdString());
        // The Save click takes this queued path, so the figure is judged against that output file.
        h.chooser.mosaics.push_back(path);
        h.c.Btn_File_Save->click();
        h.window->ActivateLayer("Layer_Options");
        // 2^40 bytes, one TiB, covers every row here, so with memory on only a format limit can
        // turn the figure red.
        h.availableMemory = memory ? int64_t{1} << 40 : 0;
        // The options page is active, so each setValue updates the figure by itself, without a
        // direct slot call.
        h.c.Radio_Options_FormatType_Square->click();
        h.c.Spin_TileCount->setValue(64);
        h.c.Spin_TileResolution->setValue(tile);
        QCOMPARE(h.c.Label_PictureSize->text(), text);
        QCOMPARE(h.c.Label_PictureSize->palette().color(QPalette::WindowText),
                 red ? QColor(Qt::red) : QColor(Qt::black));
        // A red figure says in its tip which limit it meets.
        QCOMPARE(h.c.Label_PictureSize->toolTip().isEmpty(), !red);
        // When memory is the limit met, the tip gives an amount in KB.
        if (!memory) QVERIFY(h.c.Label_PictureSize->toolTip().contains(" KB"));
        // Rows where the render would go on end here. The rest check that the render meets the
        // same limit.
        if (renderSays.isEmpty()) return;

        // The render of the same choices stops at the same limit, before anything is written.
        RenderRequest request;
        request.inputPath = sandbox.root.File("input.bmp");
        request.inputWidth = 160;
        request.inputHeight = 160;
        request.outputPath = path;
        request.databaseFolder = sandbox.root.Path();
        request.databaseNames = {"none"};  // never loaded: the render stops before
        request.tileCount = 64;
        request.tileWidth = tile;
        request.tileHeight = tile;
        request.shape = TileShape::Square;
        // The render asks for memory through this callable, which matches what the harness
        // reported to the figure.
        request.availableMemory = [memory] { return memory ? int64_t{1} << 40 : int64_t{0}; };
        // The scripted dialogs answer No to the one message expected. Its source key names the
        // limit, and for every checked row the render then ends as Declined.
        testing::ScriptedDialogs answers{h.session.messages};
        answers.Answer(ModalResult::No);
        QVERIFY(RenderMosaic(h.session, request, nullptr).outcome == RenderOutcome::Declined);
        QCOMPARE(answers.requests.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(answers.requests[0].source.key), renderSays);
        // No mosaic file may exist after the render stops.
        QVERIFY(!QFile::exists(QString::fromStdString(path)));
    }

    void theFigureIsOnlyWrittenOnTheOptionsPage() {
        Sandbox sandbox;
        Harness h(sandbox);
        ChoosePicture(h, 1000, 750);
        h.window->ActivateLayer("Layer_File");
        h.c.Spin_TileResolution->setValue(40);
        // Away from the options page the label stays empty, while the tile height still follows
        // the width: 40 pairs with 30.
        QVERIFY(h.c.Label_PictureSize->text().isEmpty());
        QCOMPARE(h.c.Spin_TileResolution_2->value(), 30);
    }

    void lettersInTheTileCountReadAsItsMinimum() {
        Sandbox sandbox;
        Harness h(sandbox);
        ChoosePicture(h, 1000, 750);
        h.window->ActivateLayer("Layer_Options");
        // 10 is taken as the tile count's minimum. Its figure is the reference that text which
        // cannot be read as a number must reproduce.
        h.c.Spin_TileCount->setValue(10);
        const QString atMinimum = h.c.Label_PictureSize->text();
        h.c.Spin_TileCount->setValue(1000);
        QVERIFY(h.c.Label_PictureSize->text() != atMinimum);
        // setText on the edit commits nothing, so the slot is called to read "abc" as the count.
        EditOf(h.c.Spin_TileCount)->setText("abc");
        h.window->Spin_TileCountChange(h.c.Spin_TileCount);
        QCOMPARE(h.c.Label_PictureSize->text(), atMinimum);
    }

    void theTileCountDrawsTheGridIntoThePreview() {
        Sandbox sandbox;
        Harness h(sandbox);
        ChoosePicture(h, 1000, 750);
        const Bitmap chosen = h.c.Image_Preview->Picture();
        // A 1000-pixel-wide picture is shown 237 pixels wide in the preview.
        QCOMPARE(chosen.Width(), 237);
        h.window->ActivateLayer("Layer_Options");
        h.window->Spin_TileCountChange(h.c.Spin_TileCount);  // 35 x 35 cells: blocks of 6 x 5 pixels
        const Bitmap grid = h.c.Image_Preview->Picture();
        QCOMPARE(grid.Width(), 237);
        QVERIFY(!(grid == chosen));
        // Every pixel of the first 6 x 5 block, three bytes each, must equal pixel (0,0). This
        // shows the top-left cell is drawn as one colour.
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                QVERIFY(std::equal(grid.Row(y) + 3 * x, grid.Row(y) + 3 * x + 3, grid.Row(0)));
            }
        }
        // A tile width change only updates the figure; the grid stays as it was.
        h.c.Spin_TileResolution->setValue(40);
        QVERIFY(h.c.Image_Preview->Picture() == grid);
    }

    void gridsFinerThanThePreviewLeaveThePictureAlone_data() {
        QTest::addColumn<int>("tileCount");
        // 400,000 columns are more than the 237 preview pixels, and 100,000,000 leaves no cell at
        // all. In both cases the preview bitmap must stay exactly the chosen picture.
        QTest::newRow("more columns than pixels") << 400000;
        QTest::newRow("no cell at all") << 100000000;
    }
    void gridsFinerThanThePreviewLeaveThePictureAlone() {
        QFETCH(int, tileCount);
        Sandbox sandbox;
        Harness h(sandbox);
        ChoosePicture(h, 1000, 750);
        const Bitmap chosen = h.c.Image_Preview->Picture();
        h.window->ActivateLayer("Layer_Options");
        h.c.Spin_TileCount->setValue(tileCount);
        QVERIFY(h.c.Image_Preview->Picture() == chosen);
    }

    void resolutionLabelShowsMegapixelsInTheLocalesForm_data() {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("figure");
        // The figure is side squared in millions, shown with a comma and at most four decimals
        // without trailing zeros: 55 x 55 = 3025 gives 0,003, and 333 x 333 = 110,889 gives
        // 0,1109.
        QTest::newRow("300") << 300 << "0,09";
        QTest::newRow("50") << 50 << "0,0025";
        QTest::newRow("55") << 55 << "0,003";
        QTest::newRow("333") << 333 << "0,1109";
        QTest::newRow("1000") << 1000 << "1";
    }
    void resolutionLabelShowsMegapixelsInTheLocalesForm() {
        QFETCH(int, side);
        QFETCH(QString, figure);
        Sandbox sandbox;
        Harness h(sandbox);
        // Setting a different value first makes the second setValue a real change. A slider does
        // not signal a value it already has, so 300 is reached from 301.
        h.c.TrackBar_DBResolution->setValue(side == 300 ? 301 : 300);
        h.c.TrackBar_DBResolution->setValue(side);
        QCOMPARE(h.c.Label_DBResolution->text(),
                 QString("%1 Megapixel (ca. %2 x %2 Pixel)").arg(figure).arg(side));
    }
};

PIXADRA_UI_TEST(OptionsTest);

}  // namespace pixadra::uitest

#include "OptionsTest.moc"
