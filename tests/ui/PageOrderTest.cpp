// Where "Zurück" leads: the fixed page before most pages, and the file page's, which follows the
// database page's choices.
#include <QtTest>
#include <optional>

#include "UiTestSupport.h"
#include "WizardState.h"
#include "pages/PageOrder.h"

// Checks which page PageBefore names as the one before a given page, for a given WizardState. The
// first test pairs each page with its expected earlier page and asks the same of two opposite
// states, so a page whose answer varies with the state fails it. The second test varies only the
// File page's inputs (adding, editing, picture source). The metatype declaration below lets the
// QTest data columns hold std::optional<PageId>.
Q_DECLARE_METATYPE(std::optional<pixadra::PageId>)

namespace pixadra::uitest {

class PageOrderTest : public QObject {
    Q_OBJECT

  private slots:
    void eachPageGoesBackToItsOwnPage_data() {
        QTest::addColumn<PageId>("page");
        QTest::addColumn<std::optional<PageId>>("before");
        // An empty optional stands for a page with no page before it, as for Blank and Welcome.
        const std::optional<PageId> none;
        QTest::newRow("blank") << PageId::Blank << none;
        QTest::newRow("welcome") << PageId::Welcome << none;
        QTest::newRow("database page") << PageId::DBWelcome << std::optional(PageId::Welcome);
        QTest::newRow("source") << PageId::ChooseSource << std::optional(PageId::DBWelcome);
        QTest::newRow("adding") << PageId::DBAdd << std::optional(PageId::DBWelcome);
        QTest::newRow("movie") << PageId::RenderMovie << std::optional(PageId::DBWelcome);
        QTest::newRow("editing") << PageId::DBDel << std::optional(PageId::DBWelcome);
        QTest::newRow("database list") << PageId::ChooseDataBase << std::optional(PageId::File);
        QTest::newRow("options") << PageId::Options << std::optional(PageId::ChooseDataBase);
        QTest::newRow("cross-fade") << PageId::Blend << std::optional(PageId::Options);
        // Done leads back to Welcome, not to Blend, the page it follows.
        QTest::newRow("done: to the start") << PageId::Done << std::optional(PageId::Welcome);
    }
    void eachPageGoesBackToItsOwnPage() {
        QFETCH(PageId, page);
        QFETCH(std::optional<PageId>, before);
        // Whatever was chosen on the database page: only the file page looks at it.
        WizardState adding;
        adding.database.adding = true;
        adding.database.editing = true;
        adding.pictureSource = PictureSource::Movie;
        // The default state and the fully set state must give the same answer, so the page's
        // predecessor cannot depend on the state.
        QCOMPARE(PageBefore(page, WizardState()), before);
        QCOMPARE(PageBefore(page, adding), before);
    }

    void theFilePageGoesBackTheWayTheChoicesLed_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<PictureSource>("source");
        QTest::addColumn<std::optional<PageId>>("before");
        QTest::newRow("nothing added or edited")
            << false << false << PictureSource::Folder << std::optional(PageId::DBWelcome);
        QTest::newRow("added from a folder")
            << true << false << PictureSource::Folder << std::optional(PageId::DBAdd);
        QTest::newRow("added from a movie")
            << true << false << PictureSource::Movie << std::optional(PageId::RenderMovie);
        // Adding with no picture source chosen has no page before File, so PageBefore returns an
        // empty optional.
        QTest::newRow("adding from no source yet")
            << true << false << PictureSource::None << std::optional<PageId>();
        // Editing without adding goes back to DBDel whatever the source.
        QTest::newRow("edited") << false << true << PictureSource::None << std::optional(PageId::DBDel);
        // The database page led on to the edit page after the adding.
        QTest::newRow("added and edited")
            << true << true << PictureSource::Folder << std::optional(PageId::DBDel);
    }
    void theFilePageGoesBackTheWayTheChoicesLed() {
        QFETCH(bool, adding);
        QFETCH(bool, editing);
        QFETCH(PictureSource, source);
        QFETCH(std::optional<PageId>, before);
        WizardState state;
        state.database.adding = adding;
        state.database.editing = editing;
        state.pictureSource = source;
        QCOMPARE(PageBefore(PageId::File, state), before);
    }
};

PIXADRA_UI_TEST(PageOrderTest);

}  // namespace pixadra::uitest

#include "PageOrderTest.moc"
