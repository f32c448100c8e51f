// The movie page driven through its buttons: frames reach the chosen database every interval
// until Stop or the movie's end, the database and resolution are read at every tick (an existing
// database's own resolution, a new one's the user's), only a movie that plays can be played, and
// an error while storing is shown without stopping the grabbing.
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "MovieClips.h"
#include "PreviewView.h"
#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "engine/database/DataFile.h"
#include "engine/database/IndexLoading.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/PictureLoader.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
namespace pixadra::uitest {
namespace {

constexpr int kTickTimeoutMs = 30000;  // generous: two cores shared with other builds

// The enabled state of the controls that the movie page switches, in the order
// Open, Play, spin edit, Stop, "Weiter", "Zurück".
QList<bool> ButtonStates(const WindowControls& c) {
    return {c.Btn_RenderMovie_Open->isEnabled(),
            c.Btn_RenderMovie_Play->isEnabled(),
            c.Spin_RenderMovie_1->isEnabled(),
            c.Btn_RenderMovie_Stop->isEnabled(),
            c.Btn_Next->isEnabled(),
            c.Btn_Prev->isEnabled()};
}
const QList<bool> kIdle{true, true, true, false, true, true};
const QList<bool> kNoMovie{true, false, true, false, true, true};  // "Abspielen" waits for a movie
const QList<bool> kGrabbing{false, false, false, true, false, false};

QTimer* SnapShotTimer(TPixadra_Main& window) {
    return window.findChild<QTimer*>(QStringLiteral("Timer_SnapShot"));
}

// The tiles of a database, read from its index (none while it does not exist).
std::vector<TDataBaseTile> StoredTiles(const std::string& databasePath) {
    std::vector<TDataBaseTile> tiles;
    if (!FileExists(databasePath + ".idx")) return tiles;
    testing::TestSession session;
    LoadDataBase(session, databasePath);
    for (const auto& tile : session.tiles) tiles.push_back(*tile);
    return tiles;
}
std::size_t StoredCount(const std::string& databasePath) {
    return StoredTiles(databasePath).size();
}

// Opens the movie as the button does; "Abspielen" comes on once its first frame shows.
bool OpenMovie(Harness& h, const std::string& movie) {
    h.chooser.movies.push_back(movie);
    h.c.Btn_RenderMovie_Open->click();
    return QTest::qWaitFor([&] { return h.c.Btn_RenderMovie_Play->isEnabled(); }, kTickTimeoutMs);
}

// Whether the page's video view shows anything but black.
bool ShowsAPicture(const QWidget& view) {
    const QImage shown = const_cast<QWidget&>(view).grab().toImage();
    for (int y = 0; y < shown.height(); y += 4) {
        for (int x = 0; x < shown.width(); x += 4) {
            if (qGray(shown.pixel(x, y)) > 40) return true;
        }
    }
    return false;
}

// From the welcome page through the database page (a new database of that name) and the
// source page to the movie page, as a user clicks.
bool EnterMoviePage(Harness& h, const QString& newDataBase) {
    auto& c = h.c;
    c.Btn_Next->click();
    if (!h.window->LayerActive("Layer_DBWelcome")) return false;
    c.CheckBox_DBWelcome_SearchDataBase->click();
    c.Radio_DBWelcome_New->click();
    c.Edit_NewDB->setText(newDataBase);
    c.Btn_Next->click();
    if (!h.window->LayerActive("Layer_ChooseSource")) return false;
    c.Radio_ChooseSource_Movie->click();
    c.Btn_Next->click();
    return h.window->LayerActive("Layer_RenderMovie");
}

// Records each dialog with the state of the page at the moment it appears.
class DialogWatcher : public DialogPresenter {
  public:
    explicit DialogWatcher(Harness& h) : h_(h), previous_(h.session.messages.presenter) {
        h.session.messages.presenter = this;
    }
    ~DialogWatcher() override { h_.session.messages.presenter = previous_; }
    ModalResult Present(const DialogRequest& request) override {
        requests.push_back(request);
        timerActiveAtDialog.push_back(SnapShotTimer(*h_.window)->isActive());
        buttonsAtDialog.push_back(ButtonStates(h_.c));
        return ModalResult::Ok;
    }
    void PresentPlain(const std::string& text) override { plain.push_back(text); }

    std::vector<DialogRequest> requests;
    std::vector<bool> timerActiveAtDialog;
    std::vector<QList<bool>> buttonsAtDialog;
    std::vector<std::string> plain;

  private:
    Harness& h_;
    DialogPresenter* previous_;
};

}  // namespace

class MoviePageTest : public QObject {
    Q_OBJECT

  private slots:
    void framesArriveEveryIntervalUntilStop() {
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        QVERIFY(EnterMoviePage(h, QStringLiteral("Film: Frames")));
        QCOMPARE(ButtonStates(c), kNoMovie);
        auto* name = Control<QLabel>(*h.window, "Label_RenderMovie_File");
        auto* view = Control<QWidget>(*h.window, "VideoWindow");
        QCOMPARE(name->text(), QString("(keine Auswahl)"));
        QTimer* timer = SnapShotTimer(*h.window);
        QVERIFY(timer && !timer->isActive());
        const std::string database = h.window->DataBaseFolder() + "Film Frames";  // cleaned name

        // The dialog offers the movies the player decodes, then every file.
        const std::string clip = ClipFile("clip.mp4");
        QVERIFY(OpenMovie(h, clip));
        const std::vector<FileFilter>& types = h.chooser.movieTypes;
        QCOMPARE(types.size(), std::size_t{2});
        QVERIFY2(QString::fromStdString(types[0].description).startsWith("Filme (*."),
                 types[0].description.c_str());
        for (const char* movie : {"*.mp4", "*.mkv", "*.webm", "*.avi", "*.mov"})
            QVERIFY2(std::count(types[0].patterns.begin(), types[0].patterns.end(), movie) == 1, movie);
        QCOMPARE(types[1].patterns, std::vector<std::string>{"*"});
        // Opened, the movie shows its first frame and its name, and can be played.
        QCOMPARE(ButtonStates(c), kIdle);
        QCOMPARE(h.window->OpenDirMovie(), FolderOf(clip));
        QCOMPARE(name->text(), QString("Film: clip.mp4"));
        QTRY_VERIFY(ShowsAPicture(*view));
        c.Spin_RenderMovie_1->setValue(1);
        c.TrackBar_DBResolution->setValue(300);
        c.Btn_RenderMovie_Play->click();
        QCOMPARE(ButtonStates(c), kGrabbing);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 1000);

        // The page counts the frames as they are added; Escape stops.
        auto* count = Control<QLabel>(*h.window, "Label_RenderMovie_Count");
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(database) >= 2, kTickTimeoutMs);
        QTest::keyClick(h.window->focusWidget() ? h.window->focusWidget() : h.window.get(), Qt::Key_Escape);
        QCOMPARE(ButtonStates(c), kIdle);
        QVERIFY(!timer->isActive());
        const std::vector<TDataBaseTile> tiles = StoredTiles(database);
        QVERIFY(count->isVisible());
        QCOMPARE(count->text(), QString("Hinzugefügt: %1 Bilder aus diesem Film").arg(tiles.size()));
        QTest::qWait(1500);
        QCOMPARE(StoredCount(database), tiles.size());  // nothing after Stop

        // Each tile names the movie and the frame's time.
        for (const TDataBaseTile& tile : tiles) {
            QCOMPARE(tile.FileName, clip);
            QVERIFY2(
                QString::fromStdString(tile.Source).contains(QRegularExpression("^clip\\.mp4 00:00:0[0-3]$")),
                tile.Source.c_str());
        }
        // The slider's 300 asks for 90000 pixels; a 320 x 240 frame is stored as it is.
        int width = 0, height = 0;
        const std::vector<uint8_t> jpeg =
            ReadTileJpeg(database, tiles.front().DataOffset, tiles.front().DataSize);
        ReadJpegSize(jpeg.data(), jpeg.size(), width, height, "tile");
        QCOMPARE(QSize(width, height), QSize(320, 240));
        // The preview shows the frame fitted into the view.
        QCOMPARE(c.Image_Preview->Picture().Width(), 237);
        QVERIFY(std::abs(c.Image_Preview->Picture().Height() - 178) <= 1);
        QVERIFY(h.dialogs.requests.empty());
        QVERIFY(h.errors.isEmpty());
    }

    // Each time code is taken once, also at the movie's end; playing the movie anew asks first
    // (Enter and "Nein" keep the database as it is).
    void theLastFrameIsStoredOnceAfterTheMovieHasEnded() {
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        QVERIFY(EnterMoviePage(h, QStringLiteral("Ende")));
        const std::string database = h.window->DataBaseFolder() + "Ende";
        QVERIFY(OpenMovie(h, ClipFile("clip.mp4")));
        c.Spin_RenderMovie_1->setValue(1);
        c.TrackBar_DBResolution->setValue(100);
        c.Btn_RenderMovie_Play->click();
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(database) >= 1, kTickTimeoutMs);
        // At the end of the 3-second clip the page stops as the movie has, and says so.
        QTRY_VERIFY_WITH_TIMEOUT(!SnapShotTimer(*h.window)->isActive(), kTickTimeoutMs);
        QCOMPARE(ButtonStates(c), kIdle);
        QCOMPARE(Control<QLabel>(*h.window, "Label_RenderMovie_File")->text(),
                 QString("Film: clip.mp4 (zu Ende)"));
        const std::size_t atTheEnd = StoredCount(database);
        QTest::qWait(1500);
        QCOMPARE(StoredCount(database), atTheEnd);
        std::set<std::string> timeCodes;
        for (const TDataBaseTile& tile : StoredTiles(database)) timeCodes.insert(tile.Source);
        QCOMPARE(std::size_t(timeCodes.size()), atTheEnd);
        QVERIFY(h.dialogs.requests.empty());

        // Played again from its beginning, the movie would give its frames again: asked first.
        h.dialogs.Answer(ModalResult::No);
        c.Btn_RenderMovie_Play->click();
        QCOMPARE(LastMessage(h.dialogs), QString("MovieFramesTakenAgain | confirmation | Yes, No"));
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::No);
        QCOMPARE(h.dialogs.requests.back().source.arguments,
                 (std::vector<std::string>{"clip.mp4", "Ende", std::to_string(atTheEnd)}));
        QCOMPARE(ButtonStates(c), kIdle);
        QTest::qWait(1500);
        QCOMPARE(StoredCount(database), atTheEnd);
        // "Ja" takes them again, each once more; the count starts anew.
        h.dialogs.Answer(ModalResult::Yes);
        c.Btn_RenderMovie_Play->click();
        QCOMPARE(ButtonStates(c), kGrabbing);
        QTRY_VERIFY_WITH_TIMEOUT(!SnapShotTimer(*h.window)->isActive(), kTickTimeoutMs);
        const std::vector<TDataBaseTile> tiles = StoredTiles(database);
        QVERIFY(tiles.size() > atTheEnd && tiles.size() <= 2 * atTheEnd + 1);
        QCOMPARE(Control<QLabel>(*h.window, "Label_RenderMovie_Count")->text(),
                 QString("Hinzugefügt: %1 Bilder aus diesem Film").arg(tiles.size() - atTheEnd));
        for (std::size_t i = 1; i < tiles.size(); ++i) {
            const std::vector<uint8_t> previous =
                ReadTileJpeg(database, tiles[i - 1].DataOffset, tiles[i - 1].DataSize);
            QVERIFY(ReadTileJpeg(database, tiles[i].DataOffset, tiles[i].DataSize) != previous);
        }
        QCOMPARE(h.dialogs.requests.size(), std::size_t{2});
        QVERIFY(h.errors.isEmpty());
    }

    void databaseAndResolutionAreReadAtEveryTick() {
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        QVERIFY(EnterMoviePage(h, QStringLiteral("First")));
        const std::string first = h.window->DataBaseFolder() + "First";
        const std::string second = h.window->DataBaseFolder() + "Second";
        QVERIFY(OpenMovie(h, ClipFile("clip.mp4")));
        c.Spin_RenderMovie_1->setValue(1);
        // At 1000 the minimum is 250000 pixels: every frame is refused, silently, and grabbing goes on.
        c.TrackBar_DBResolution->setValue(1000);
        c.Btn_RenderMovie_Play->click();
        QTRY_VERIFY_WITH_TIMEOUT(!c.Image_Preview->Picture().Empty(), kTickTimeoutMs);  // a tick has run
        QVERIFY(!FileExists(first + ".idx") && !FileExists(first + ".dat"));

        // The refused frame is tried again, so this holds also when the clip has ended meanwhile.
        c.TrackBar_DBResolution->setValue(100);  // 10000 pixels wanted
        // (The clip may have ended meanwhile, which stops the page: then it is played again.)
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(first) >= 1 || (c.Btn_RenderMovie_Play->isEnabled() &&
                                                             (c.Btn_RenderMovie_Play->click(), false)),
                                 kTickTimeoutMs);
        // Each later target gets the frames of the clip opened anew: a frame is stored only once.
        // Played from its beginning into a database that has frames of it, the page asks first.
        const auto playAgain = [&] {
            c.Btn_RenderMovie_Stop->click();
            if (!OpenMovie(h, ClipFile("clip.mp4"))) return false;
            h.dialogs.Answer(ModalResult::Yes);
            c.Btn_RenderMovie_Play->click();
            return true;
        };
        QVERIFY(playAgain());
        c.Edit_NewDB->setText(QStringLiteral("Second"));
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(second) >= 1, kTickTimeoutMs);
        // The existing database chosen in the list wins over the typed name.
        QVERIFY(playAgain());
        const std::size_t firstBefore = StoredCount(first);
        c.Combo_Existing_Add->addItem(QStringLiteral("First"), QStringLiteral("First"));
        ChooseDataBase(c.Combo_Existing_Add, QStringLiteral("First"));
        c.Radio_DBWelcome_Existing->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(first) > firstBefore, kTickTimeoutMs);
        c.Btn_RenderMovie_Stop->click();

        const std::vector<TDataBaseTile> tiles = StoredTiles(first);
        int width = 0, height = 0;
        const std::vector<uint8_t> jpeg =
            ReadTileJpeg(first, tiles.front().DataOffset, tiles.front().DataSize);
        ReadJpegSize(jpeg.data(), jpeg.size(), width, height, "tile");
        QVERIFY2(std::abs(width * height - 10000) <= 300,
                 qPrintable(QString("%1 x %2").arg(width).arg(height)));
        for (const DialogRequest& request : h.dialogs.requests)
            QCOMPARE(request.source.key, std::string("MovieFramesTakenAgain"));
        QVERIFY(h.errors.isEmpty());
    }

    // "Abspielen" only for a movie that plays: without one it cannot be pressed, and a file that
    // does not play is warned about when it is opened (a playing movie stops first).
    // Frames go to an existing database at its own resolution, whatever the adding page's slider
    // showed before, and to a new one at the user's (no movie needs to play for this).
    void anExistingDatabaseTakesFramesAtItsOwnResolution() {
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        c.Btn_Next->click();
        AddFromFolder(h, "Urlaub", PictureFolder(sandbox, 2));  // stored at 100 pixels
        QVERIFY(h.window->LayerActive("Layer_File"));
        c.Btn_Prev->click();
        c.Btn_Prev->click();
        QVERIFY(h.window->LayerActive("Layer_DBWelcome"));
        c.Radio_DBWelcome_New->click();
        c.Edit_NewDB->setText(QStringLiteral("Neu"));
        c.Btn_Next->click();
        c.Radio_ChooseSource_Folder->click();
        c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_DBAdd"));
        QVERIFY(c.TrackBar_DBResolution->isEnabled());
        c.TrackBar_DBResolution->setValue(250);
        c.Btn_Prev->click();

        const auto enterMoviePageFor = [&](bool existing) {
            (existing ? c.Radio_DBWelcome_Existing : c.Radio_DBWelcome_New)->click();
            if (existing) ChooseDataBase(c.Combo_Existing_Add, QStringLiteral("Urlaub"));
            c.Btn_Next->click();
            c.Radio_ChooseSource_Movie->click();
            c.Btn_Next->click();
            return h.window->LayerActive("Layer_RenderMovie");
        };
        QVERIFY(enterMoviePageFor(true));
        QCOMPARE(h.window->State().addingResolution, 100);
        QCOMPARE(c.TrackBar_DBResolution->value(), 100);
        QVERIFY(!c.TrackBar_DBResolution->isEnabled());
        c.Btn_Prev->click();
        QVERIFY(enterMoviePageFor(false));
        QCOMPARE(h.window->State().addingResolution, 250);
        QVERIFY(c.TrackBar_DBResolution->isEnabled());
    }

    void aMovieThatDoesNotPlayCannotBePlayed_data() {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("no movie opened") << "none";
        QTest::newRow("a file that does not play") << "broken";
        QTest::newRow("a playing movie replaced by one that does not play") << "replaced";
    }

    void aMovieThatDoesNotPlayCannotBePlayed() {
        QFETCH(QString, scenario);
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        QVERIFY(EnterMoviePage(h, QStringLiteral("Never")));
        const std::string database = h.window->DataBaseFolder() + "Never";
        const std::string broken = sandbox.root.File("broken.mp4");
        testing::WriteFile(broken, "these bytes are no movie");
        c.Spin_RenderMovie_1->setValue(1);
        if (scenario == "replaced") {
            QVERIFY(OpenMovie(h, ClipFile("clip.mp4")));
            c.TrackBar_DBResolution->setValue(1000);  // frames are refused: nothing is stored
            c.Btn_RenderMovie_Play->click();
            QTRY_VERIFY_WITH_TIMEOUT(!c.Image_Preview->Picture().Empty(), kTickTimeoutMs);
            c.Btn_RenderMovie_Stop->click();
        }
        DialogWatcher dialogs(h);
        if (scenario == "none") {
            QCOMPARE(ButtonStates(c), kNoMovie);
            c.Btn_RenderMovie_Play->click();
            QTest::qWait(1500);
            QVERIFY(dialogs.requests.empty());
        } else {
            h.chooser.movies.push_back(broken);
            c.Btn_RenderMovie_Open->click();
            QTRY_COMPARE_WITH_TIMEOUT(dialogs.requests.size(), std::size_t{1}, kTickTimeoutMs);
            QCOMPARE(dialogs.requests[0].text,
                     GetLanguageWord(testing::ProgramWords(), "Messages", "CanNotGrab"));
            QCOMPARE(dialogs.requests[0].kind, DialogKind::Warning);
            QCOMPARE(dialogs.requests[0].buttons.size(), std::size_t{1});
            QCOMPARE(dialogs.requests[0].buttons[0].result, ModalResult::Ok);
            QCOMPARE(dialogs.buttonsAtDialog[0], kNoMovie);
            QTest::qWait(1500);
            QCOMPARE(dialogs.requests.size(), std::size_t{1});
        }
        QVERIFY(!SnapShotTimer(*h.window)->isActive());
        QCOMPARE(ButtonStates(c), kNoMovie);
        QVERIFY(!FileExists(database + ".idx") && !FileExists(database + ".dat"));
        QVERIFY(h.errors.isEmpty());
    }

    void storeErrorIsShownAndGrabbingGoesOn() {
        Sandbox sandbox;
        Harness h(sandbox);
        auto& c = h.c;
        QVERIFY(EnterMoviePage(h, QStringLiteral("Blocked")));
        const std::string database = h.window->DataBaseFolder() + "Blocked";
        // A folder where the data file belongs makes every append fail.
        std::filesystem::create_directories(database + ".dat");
        QVERIFY(OpenMovie(h, ClipFile("clip.mp4")));
        c.Spin_RenderMovie_1->setValue(1);
        c.Btn_RenderMovie_Play->click();

        QTRY_VERIFY_WITH_TIMEOUT(!h.errors.isEmpty(), kTickTimeoutMs);
        QVERIFY2(h.errors.front().contains(QStringLiteral("Blocked")), qPrintable(h.errors.front()));
        QVERIFY(SnapShotTimer(*h.window)->isActive());
        QCOMPARE(ButtonStates(c), kGrabbing);
        // Once the cause is gone, a later tick stores the frame.
        std::filesystem::remove(database + ".dat");
        QTRY_VERIFY_WITH_TIMEOUT(StoredCount(database) >= 1, kTickTimeoutMs);
        c.Btn_RenderMovie_Stop->click();
        QVERIFY(h.dialogs.requests.empty());
    }
};

PIXADRA_UI_TEST(MoviePageTest);

}  // namespace pixadra::uitest

#include "MoviePageTest.moc"
