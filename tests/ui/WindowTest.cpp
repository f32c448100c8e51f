// The window: its controls, pages, busy state, cancel flag and closing.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QtTest>

#include "Artwork.h"
#include "UiTestSupport.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// Closes the window from inside the first dialog a handler shows, and notes whether the
// window had let go of its resources at that moment.
class ClosingPresenter : public DialogPresenter {
  public:
    // Puts itself in as the session's presenter and keeps the previous one, which the destructor
    // puts back. Its lifetime must therefore end before the window or session does.
    explicit ClosingPresenter(TPixadra_Main& window)
        : window_(window), previous_(window.EngineSession().messages.presenter) {
        window.EngineSession().messages.presenter = this;
    }
    ~ClosingPresenter() override { window_.EngineSession().messages.presenter = previous_; }
    // Closes the window from inside the dialog, notes whether resources were already let go, and
    // answers as though the dialog had been closed.
    ModalResult Present(const DialogRequest& request) override {
        window_.close();
        releasedWhileRunning = window_.ResourcesReleased();
        return request.closeResult;
    }
    void PresentPlain(const std::string&) override {}
    // Starts true, so the test fails if no dialog was shown.
    bool releasedWhileRunning = true;

  private:
    TPixadra_Main& window_;
    DialogPresenter* previous_;
};

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

  private slots:
    void everyCaptionedControlExistsWithItsKind() {
        Sandbox sandbox;
        Harness h(sandbox, false);
        // The language file's Components section is the list of controls that carry a caption;
        // there must be exactly 95 keys.
        const auto ini = IniFile::Load(LanguageFilePath());
        QVERIFY(ini.has_value());
        const auto keys = ini->Keys("Components");
        QCOMPARE(keys.size(), std::size_t{95});
        for (const std::string& key : keys) {
            QWidget* control = h.window->findChild<QWidget*>(QString::fromStdString(key));
            QVERIFY2(control, key.c_str());
            // The kind is the key's text before the first underscore. Only Label, Btn, CheckBox
            // and Radio are accepted; any other prefix leaves fits false and fails. A Btn must
            // also carry an icon.
            const QString kind = QString::fromStdString(key).section('_', 0, 0);
            bool fits = false;
            if (kind == "Label") fits = qobject_cast<QLabel*>(control);
            if (kind == "Btn")
                fits = qobject_cast<QPushButton*>(control) &&
                       !static_cast<QPushButton*>(control)->icon().isNull();
            if (kind == "CheckBox") fits = qobject_cast<QCheckBox*>(control);
            if (kind == "Radio") fits = qobject_cast<QRadioButton*>(control);
            QVERIFY2(fits, key.c_str());
        }
    }

    void otherControlsHaveTheirNamesAndKinds() {
        Sandbox sandbox;
        Harness h(sandbox, false);
        const struct {
            const char* name;
            const char* className;
        } controls[] = {
            {"Spin_TileCount", "QSpinBox"},        {"Spin_TileResolution", "QSpinBox"},
            {"Spin_TileResolution_2", "QSpinBox"}, {"Spin_MaxCount", "QSpinBox"},
            {"Spin_RenderMovie_1", "QSpinBox"},    {"Edit_NewDB", "QLineEdit"},
            {"Edit_DBSearchDir", "QLineEdit"},     {"Edit_ChooseSource_DBDir", "QLineEdit"},
            {"Combo_Existing_Add", "QComboBox"},   {"Combo_Existing_Del", "QComboBox"},
            {"ListBox_DB", "QListWidget"},         {"ListBox_DataBase", "QListWidget"},
            {"TrackBar_BlendFactor", "QSlider"},   {"TrackBar_DBResolution", "QSlider"},
            {"Gauge_Main", "QProgressBar"},        {"Image_Preview", "QLabel"},
            {"GroupBox_DBDel_Info", "QGroupBox"},  {"GroupBox_RenderMovie", "QGroupBox"},
            {"dBitBtn3", "QPushButton"},           {"VideoWindow", "QWidget"},
        };
        for (const auto& c : controls) {
            QObject* control = h.window->findChild<QObject*>(c.name);
            QVERIFY2(control, c.name);
            // inherits accepts the named class or any subclass of it.
            QVERIFY2(control->inherits(c.className), c.name);
        }
        QCOMPARE(h.c.ListBox_DataBase->selectionMode(), QAbstractItemView::ExtendedSelection);
        QVERIFY(!h.c.Combo_Existing_Add->isEditable());
        QCOMPARE(h.c.TrackBar_BlendFactor->tickInterval(), 4);
        QCOMPARE(h.c.TrackBar_DBResolution->minimum(), 50);
        QCOMPARE(h.c.TrackBar_DBResolution->maximum(), 1000);
        QCOMPARE(h.c.Spin_TileCount->minimum(), 10);
        QCOMPARE(h.c.Spin_TileCount->maximum(), 100000000);
        QCOMPARE(h.c.Spin_TileCount->singleStep(), 50);
        QCOMPARE(h.c.Spin_MaxCount->maximum(), 100000);
        // The second tile-resolution spin box is disabled from the start.
        QVERIFY(!h.c.Spin_TileResolution_2->isEnabled());
    }

    void windowAndControlsStandWhereTheLayoutSays() {
        Sandbox sandbox;
        Harness h(sandbox, false);
        // Minimum and maximum are the same, so the window cannot be resized.
        QCOMPARE(h.window->minimumSize(), QSize(721, 613));
        QCOMPARE(h.window->maximumSize(), QSize(721, 613));
        QCOMPARE(h.window->font().family(), QString("Arial"));
        QCOMPARE(h.window->font().pixelSize(), 11);
        const struct {
            const char* name;
            QRect geometry;
        } places[] = {
            {"Image_Background", {0, 0, 317, 557}},    {"Image_Preview", {13, 14, 237, 317}},
            {"Label_PictureSize", {12, 332, 238, 16}}, {"Image_Banner", {308, 0, 429, 50}},
            {"Image_Email", {632, 2, 37, 37}},         {"Image_WWW", {676, 2, 37, 37}},
            {"Gauge_Main", {8, 572, 473, 25}},         {"Btn_Prev", {488, 572, 100, 25}},
            {"Btn_Cancel", {488, 572, 100, 25}},       {"Btn_Next", {600, 572, 100, 25}},
            {"Layer_Options", {280, 85, 420, 450}},    {"Layer_ChooseSource", {280, 81, 420, 450}},
            {"Layer_DBAdd", {280, 81, 420, 450}},      {"Layer_Blank", {280, 85, 420, 450}},
            {"VideoWindow", {10, 22, 260, 195}},
        };
        for (const auto& p : places) {
            QWidget* w = h.window->findChild<QWidget*>(p.name);
            QVERIFY2(w, p.name);
            QVERIFY2(w->geometry() == p.geometry, p.name);
        }
        QCOMPARE(h.c.Label_Header->pos(), QPoint(276, 56));
        QCOMPARE(h.c.Label_Gauge->pos(), QPoint(8, 556));
        QCOMPARE(h.c.Label_Header->font().pixelSize(), 16);
        QVERIFY(h.c.Label_Header->font().bold());
        QCOMPARE(h.c.Label_PictureSize->alignment() & Qt::AlignRight, Qt::AlignRight);
        QCOMPARE(h.c.Image_Email->toolTip(), QString("E-Mail"));
        QCOMPARE(h.c.Image_WWW->toolTip(), QString("WWW"));
        QCOMPARE(h.c.Image_WWW->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!h.c.Btn_Prev->isEnabled());
        QVERIFY(h.c.Btn_Cancel->isHidden());
        // The bottom separator starts right of the decoration's strip of tiles, not across it.
        const QRect separator = Control<QFrame>(*h.window, "Bevel_Bottom")->geometry();
        // The separator must not cross the decoration's tile strip; its right edge is at x = 716.
        QVERIFY(separator.left() >= artwork::kDecorationStripWidth);
        QCOMPARE(separator.right(), 716);
    }

    // Entering a page puts the keyboard on its first control (on the welcome page, "Weiter"),
    // never on the header's links; "Weiter" shows when it has the focus.
    void theKeyboardStartsOnThePage() {
        Sandbox sandbox;
        Harness h(sandbox);
        // Waiting until the window is active makes focusWidget meaningful in the checks that
        // follow.
        h.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        QVERIFY(h.window->LayerActive("Layer_Welcome"));
        QCOMPARE(QApplication::focusWidget(), h.c.Btn_Next);
        const QImage focused = h.c.Btn_Next->grab().toImage();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QCOMPARE(QApplication::focusWidget(), h.c.CheckBox_DBWelcome_SearchDataBase);
        QVERIFY(!h.c.Btn_Next->hasFocus());
        // "Weiter" is drawn differently with and without the focus, so grabbing the button shows
        // whether it is marked as focused.
        QVERIFY(h.c.Btn_Next->grab().toImage() != focused);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_File"));
        QCOMPARE(QApplication::focusWidget(), h.c.Btn_File_Open);
        h.c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        QCOMPARE(QApplication::focusWidget(), h.c.CheckBox_DBWelcome_SearchDataBase);
    }

    void pageNamesCompareWithoutCase() {
        Sandbox sandbox;
        Harness h(sandbox);
        // Page names are given in lower and upper case to show the match ignores case.
        h.window->ActivateLayer("layer_options");
        QVERIFY(h.window->LayerActive("LAYER_OPTIONS"));
        QVERIFY(!h.window->LayerActive("Layer_Blend"));
        int visible = 0;
        // Exactly one Layer_ page is visible within the window once a page is activated.
        for (QWidget* page : h.window->findChildren<QWidget*>(QRegularExpression("^Layer_"))) {
            visible += page->isVisibleTo(h.window.get()) ? 1 : 0;
        }
        QCOMPARE(visible, 1);
        QVERIFY(h.c.Layer_Options->isVisibleTo(h.window.get()));
        // The header takes the page's entry from the Headers section of the language file.
        QCOMPARE(h.c.Label_Header->text(), QString::fromStdString(GetLanguageWord(
                                               testing::ProgramWords(), "Headers", "Layer_Options")));
    }

    void setBusyGivesBackThePageItTookEvenAfterAnotherPage() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.window->ActivateLayer("Layer_Options");
        h.window->SetBusy(true);
        for (QWidget* w :
             {static_cast<QWidget*>(h.c.Btn_Next), static_cast<QWidget*>(h.c.Btn_Prev),
              static_cast<QWidget*>(h.c.TrackBar_BlendFactor), static_cast<QWidget*>(h.c.Btn_Blend_Preview),
              static_cast<QWidget*>(h.c.Layer_Options)}) {
            QVERIFY(!w->isEnabled());
        }
        // The page changes while the window is busy; SetBusy(false) must still enable the options
        // page it disabled, along with the blend page now shown.
        h.window->ActivateLayer("Layer_Blend");
        h.window->SetBusy(false);
        for (QWidget* w :
             {static_cast<QWidget*>(h.c.Btn_Next), static_cast<QWidget*>(h.c.Btn_Prev),
              static_cast<QWidget*>(h.c.TrackBar_BlendFactor), static_cast<QWidget*>(h.c.Btn_Blend_Preview),
              static_cast<QWidget*>(h.c.Layer_Options), static_cast<QWidget*>(h.c.Layer_Blend)}) {
            QVERIFY(w->isEnabled());
        }
        h.window->ActivateLayer("Layer_Options");
        // Going back to the options page finds its controls usable again.
        QVERIFY(h.c.Spin_TileCount->isEnabled());
    }

    void nestedBusySectionsGiveTheWindowBackOnlyAtTheEnd() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.window->ActivateLayer("Layer_Options");
        // Busy sections nest: true, true, false leaves one still open, so the window stays
        // disabled until the second false.
        h.window->SetBusy(true);
        h.window->SetBusy(true);
        h.window->SetBusy(false);
        QVERIFY(!h.c.Btn_Next->isEnabled());
        QVERIFY(!h.c.Layer_Options->isEnabled());
        h.window->SetBusy(false);
        QVERIFY(h.c.Btn_Next->isEnabled());
        QVERIFY(h.c.Layer_Options->isEnabled());
    }

    void cancelButtonSetsTheCancelFlag() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(!h.session.cancel);
        // The flag is set even when no job is running.
        h.c.Btn_Cancel->click();
        QVERIFY(h.session.cancel);
    }

    void closingWhileIdleReleasesAtOnce() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(h.window->PreviewBitmap());
        // Closing while idle sets the cancel flag and lets go of resources at once, including the
        // preview bitmap.
        h.window->close();
        QVERIFY(h.session.cancel);
        QVERIFY(h.window->ResourcesReleased());
        QVERIFY(!h.window->PreviewBitmap());
    }

    void closingDuringAHandlerReleasesOnlyWhenItReturns() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.window->ActivateLayer("Layer_File");
        {
            ClosingPresenter closer(*h.window);
            // On the file page with no picture, "Weiter" shows "NoOpenPicture", and that dialog is
            // where the window is closed.
            h.c.Btn_Next->click();  // "NoOpenPicture": the dialog closes the window
            QVERIFY(!closer.releasedWhileRunning);
        }
        // Once the handler has returned, the flag is set and the resources are let go.
        QVERIFY(h.session.cancel);
        QVERIFY(h.window->ResourcesReleased());
    }
};

PIXADRA_UI_TEST(WindowTest);

}  // namespace pixadra::uitest

#include "WindowTest.moc"
