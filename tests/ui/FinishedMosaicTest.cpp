// The finished mosaic: replaced only when its name was chosen knowingly, kept as it is when the
// cross-fade adds nothing, shown on the last page, and rendered again from there with every
// choice kept.
#include <sys/stat.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include "MessageBoxPresenter.h"
#include "PreviewView.h"
#include "UiTestSupport.h"
#include "WizardSteps.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::uitest {
namespace {

// The window on the options page, with 20 tiles asked for.
void ReachOptionsFor20(Harness& h, const Sandbox& sandbox, int tiles, const std::string& output) {
    ReachOptions(h, sandbox, tiles, output);
    h.c.Spin_TileCount->setValue(20);
}

// The file's identity on disk: a file written beside it and renamed over it is another one.
struct FileIdentity {
    ino_t inode = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileIdentity&) const = default;
};
FileIdentity IdentityOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return {};
    return {info.st_ino, int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
}

// What the box the program shows looks like, and Enter pressed on it.
struct SeenBox {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// While `work` runs, presses Enter on every message box it shows, through the real boxes.
std::vector<SeenBox> PressEnterOnEveryBox(Harness& h, const std::function<void()>& work) {
    MessageBoxPresenter boxes(h.session.messages, h.window.get());
    DialogPresenter* scripted = h.session.messages.presenter;
    h.session.messages.presenter = &boxes;
    std::vector<SeenBox> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("pressed").toBool()) return;
        box->setProperty("pressed", true);
        SeenBox s{box->icon(), {}, box->defaultButton() ? box->defaultButton()->text() : QString()};
        for (QAbstractButton* b : box->buttons()) s.buttons << b->text();
        seen.push_back(s);
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    work();
    poll.stop();
    h.session.messages.presenter = scripted;
    return seen;
}

}  // namespace

class FinishedMosaicTest : public QObject {
    Q_OBJECT

  private slots:
    // Picking a name whose mosaic exists asks first (Enter keeps it); declined, the dialog opens
    // again on that name. The name asked about is the file the render writes.
    void choosingTheNameOfAnExistingMosaicAsks() {
        Sandbox sandbox;
        Harness h(sandbox);
        h.c.Btn_Next->click();
        h.c.Btn_Next->click();  // neither adding nor editing: the file page
        QVERIFY(h.window->LayerActive("Layer_File"));
        const std::string kept = sandbox.root.File("Urlaub.tif");
        const std::string bare = sandbox.root.File("Meer");  // the render writes Meer.bmp
        testing::WriteFile(kept, "the mosaic of yesterday");
        testing::WriteFile(bare + ".bmp", "another mosaic");

        h.chooser.mosaics = {kept, sandbox.root.File("Neu.png")};
        h.dialogs.Answer(ModalResult::No);
        h.c.Btn_File_Save->click();
        QCOMPARE(LastMessage(h.dialogs), QString("ConfirmFileOverwrite | confirmation | Yes, No"));
        QCOMPARE(h.dialogs.requests.back().source.arguments, std::vector<std::string>{kept});
        QCOMPARE(h.dialogs.requests.back().enterResult, ModalResult::No);
        QCOMPARE(h.chooser.mosaicsOpenedOn, (std::vector<std::string>{"", kept}));
        QCOMPARE(h.window->OutputPath(), sandbox.root.File("Neu.png"));
        QCOMPARE(h.dialogs.requests.size(), std::size_t{1});  // a new name is not asked about

        // The next choice opens on the file chosen; "Ja" takes the existing name.
        h.chooser.mosaics = {bare};
        h.dialogs.Answer(ModalResult::Yes);
        h.c.Btn_File_Save->click();
        QCOMPARE(h.chooser.mosaicsOpenedOn.back(), sandbox.root.File("Neu.png"));
        QCOMPARE(h.dialogs.requests.back().source.arguments, std::vector<std::string>{bare + ".bmp"});
        QCOMPARE(h.window->OutputPath(), bare);
        QCOMPARE(testing::ReadFileText(kept), std::string("the mosaic of yesterday"));
        QVERIFY(h.errors.isEmpty());
    }

    // "Trotzdem fortfahren?" (too few tiles, not enough memory) has "Nein" as its default in the
    // box the user sees: Enter keeps the mosaic there and the options page.
    void enterOnARenderWarningKeepsTheMosaic() {
        for (const bool memory : {false, true}) {
            Sandbox sandbox;
            Harness h(sandbox);
            const std::string output = sandbox.root.File("mosaic.bmp");
            testing::WriteFile(output, "the mosaic of yesterday");
            h.dialogs.Answer(ModalResult::Yes);  // replacing it was agreed when it was chosen
            ReachOptionsFor20(h, sandbox, 3, output);
            if (memory) h.availableMemory = 1;
            h.c.Spin_MaxCount->setValue(memory ? 100 : 1);  // 3 tiles once each: cells stay white
            QVERIFY2(h.window->LayerActive("Layer_Options"), qPrintable(LastMessage(h.dialogs)));
            const std::vector<SeenBox> seen = PressEnterOnEveryBox(h, [&] { h.c.Btn_Next->click(); });
            QCOMPARE(seen.size(), std::size_t{1});
            QCOMPARE(seen[0].icon, QMessageBox::Warning);
            QCOMPARE(seen[0].buttons, QStringList({"Ja", "Nein"}));
            QCOMPARE(seen[0].defaultButton, QString("Nein"));
            QVERIFY(h.window->LayerActive("Layer_Options"));
            QCOMPARE(testing::ReadFileText(output), std::string("the mosaic of yesterday"));
            QVERIFY(h.errors.isEmpty());
        }
    }

    // A zoomable mosaic beside a page a browser saved ("Urlaub.html" and "Urlaub_files/") would
    // replace both: the wizard asks first, "Nein" is the default, and Enter keeps the saved page.
    void enterKeepsAForeignPageAZoomableMosaicWouldReplace() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("Urlaub.dzi");
        const std::string page = sandbox.root.File("Urlaub.html"), files = sandbox.root.File("Urlaub_files");
        testing::WriteFile(page, "<html><head><title>Urlaub</title></head></html>");
        QVERIFY(CreateFolders(files));
        testing::WriteFile(files + "/photo.jpg", "a photo of the saved page");
        ReachOptionsFor20(h, sandbox, 3, output);
        h.c.Spin_MaxCount->setValue(100);
        QVERIFY2(h.window->LayerActive("Layer_Options"), qPrintable(LastMessage(h.dialogs)));
        const std::vector<SeenBox> seen = PressEnterOnEveryBox(h, [&] { h.c.Btn_Next->click(); });
        QCOMPARE(seen.size(), std::size_t{1});
        QCOMPARE(seen[0].buttons, QStringList({"Ja", "Nein"}));
        QCOMPARE(seen[0].defaultButton, QString("Nein"));
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QCOMPARE(testing::ReadFileText(files + "/photo.jpg"), std::string("a photo of the saved page"));
        QVERIFY(FileExists(page));
        QVERIFY(!FileExists(output));
        QVERIFY(h.errors.isEmpty());
    }

    // At 0 % the cross-fade is the mosaic itself: "Weiter" leaves the file as the render wrote
    // it, and the last page shows the mosaic.
    void noCrossFadeLeavesTheFileUntouched() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("mosaic.bmp");
        ReachOptionsFor20(h, sandbox, 6, output);
        h.c.TrackBar_BlendFactor->setValue(0);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        const Bitmap rendered = h.c.Image_Preview->Picture();
        const std::string bytes = testing::ReadFileText(output);
        const FileIdentity before = IdentityOf(output);
        QTest::qWait(20);  // a rewrite now would show in the time stamp too
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Done"));
        QVERIFY(IdentityOf(output) == before);
        QVERIFY(testing::ReadFileText(output) == bytes);
        QVERIFY(!rendered.Empty() && h.c.Image_Preview->Picture() == rendered);
        QVERIFY(h.errors.isEmpty());
    }

    // The last page shows the mosaic as saved, cross-faded; "Optionen ändern" leads back to the
    // options with every choice kept, and rendering again to the file chosen asks nothing.
    void theLastPageShowsTheMosaicAndLeadsBackToTheOptions() {
        Sandbox sandbox;
        Harness h(sandbox);
        const std::string output = sandbox.root.File("mosaic.bmp");
        ReachOptionsFor20(h, sandbox, 6, output);
        h.c.Spin_MaxCount->setValue(7);
        h.c.Radio_Options_FormatType_Square->click();
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        h.c.TrackBar_BlendFactor->setValue(40);  // saved without a preview of it first
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Done"));
        Bitmap saved, fitted;
        QVERIFY(LoadPicture(output, saved, kDefaultPictureCeiling));
        QVERIFY(FitIntoBox(saved, fitted, h.c.Image_Preview->Width(), h.c.Image_Preview->Height()));
        QVERIFY(h.c.Image_Preview->Picture() == fitted);

        const std::size_t asked = h.dialogs.requests.size();
        auto* change = Control<QPushButton>(*h.window, "Btn_Done_ChangeOptions");
        QCOMPARE(change->text(), QString::fromStdString(
                                     GetLanguageWord(testing::ProgramWords(), "Other", "DoneChangeOptions")));
        change->click();
        QVERIFY(h.window->LayerActive("Layer_Options"));
        QVERIFY(h.c.Layer_Options->isEnabled());
        QCOMPARE(h.c.Btn_Next->text(),
                 QString::fromStdString(GetLanguageWord(testing::ProgramWords(), "Const", "Next")));
        QVERIFY(!h.c.Btn_Next->icon().isNull());
        QCOMPARE(h.c.Spin_TileCount->value(), 20);
        QCOMPARE(h.c.Spin_MaxCount->value(), 7);
        QVERIFY(h.c.Radio_Options_FormatType_Square->isChecked());
        h.c.Spin_TileCount->setValue(30);
        h.c.Btn_Next->click();
        QVERIFY(h.window->LayerActive("Layer_Blend"));
        QCOMPARE(h.dialogs.requests.size(), asked);
        Bitmap again;
        QVERIFY(LoadPicture(output, again, kDefaultPictureCeiling));
        QVERIFY(again.Width() * again.Height() > saved.Width() * saved.Height());  // 30 tiles now
        QVERIFY(h.errors.isEmpty());
    }

    // Without a picture to show, the preview shows the program's emblem, not an empty frame.
    void anEmptyPreviewShowsTheEmblem() {
        Sandbox sandbox;
        Harness h(sandbox);
        QVERIFY(h.window->LayerActive("Layer_Welcome"));
        QVERIFY(h.c.Image_Preview->Picture().Empty());
        const QImage shown = h.window->grab(h.c.Image_Preview->geometry()).toImage();
        QSet<QRgb> colours;
        for (int y = 0; y < shown.height(); y += 3)
            for (int x = 0; x < shown.width(); x += 3) colours.insert(shown.pixel(x, y));
        QVERIFY2(colours.size() > 8, qPrintable(QString::number(colours.size())));
    }
};

PIXADRA_UI_TEST(FinishedMosaicTest);

}  // namespace pixadra::uitest

#include "FinishedMosaicTest.moc"
