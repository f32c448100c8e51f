// "Abbrechen", closing the window and Ctrl-C set the session's cancel flag while events are
// processed; matching, composition and the render job stop soon after, leave nothing half
// written, and say so with Cancelled. The flag is set here the way the wizard sets it: from the
// progress's event pass, once the work has come some way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MatchingFixtures.h"
#include "engine/MosaicFixtures.h"
#include "engine/crossfade/CrossFade.h"
#include "engine/render/BigBmp.h"
#include "engine/render/TileSupply.h"
#include "imaging/BmpWriter.h"
#include "reference/Composition.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

using testing::Rgb;

// Progress outputs whose event pass sets the cancel flag once the bar has reached `percent`.
struct CancellingProgress {
    CancellingProgress(Session& session, int percent)
        : outputs{&recorder, &recorder, [&session, percent, this] {
                      if (recorder.Position() >= percent) session.cancel = true;
                  }} {}
    testing::ProgressRecorder recorder;
    Progress outputs;
};

// A stopped matching hands back no grid; every cell it gave a tile raised that tile's use count.
int FoundCells(const Session& session) {
    int found = 0;
    for (const auto& tile : session.tiles) found += tile ? tile->UseCount : 0;
    return found;
}

// Every search stops within a row's worth of cells of the moment the flag is set: a search that
// did not look at the flag would match the whole grid.
TEST(CancellingTest, MatchingStopsWithinARowOfCellsInEverySearch) {
    constexpr int kColumns = 40, kRows = 30;
    std::mt19937 rng(3);
    const std::vector<uint32_t> palette{0x102030, 0x405060, 0xA0B0C0, 0x20E040, 0xF01010};
    std::vector<ColorSignature> cells;
    for (int i = 0; i < kColumns * kRows; ++i) cells.push_back(testing::PaletteSignature(rng, palette));
    std::vector<testing::TileEntry> tiles;
    for (int i = 0; i < 60; ++i) tiles.push_back(testing::PaletteSignature(rng, palette));

    struct Case {
        const char* what;
        bool plainLoop;
        int threads;
        MatchingSearch search;
    };
    const Case cases[] = {
        {"plain loop", true, 1, MatchingSearch::Automatic},
        {"scan, one thread", false, 1, MatchingSearch::Scan},
        {"scan, two threads", false, 2, MatchingSearch::Scan},
        {"pruned, one thread", false, 1, MatchingSearch::Pruned},
        {"pruned, two threads", false, 2, MatchingSearch::Pruned},
    };
    for (const Case& c : cases) {
        testing::TestSession session;
        testing::LoadTiles(session, tiles, TileShape::Landscape);
        MatchingOptions options;
        options.seed = 11;
        options.plainLoop = c.plainLoop;
        options.threads = c.threads;
        options.search = c.search;
        CancellingProgress progress(session, 10);
        EXPECT_THROW(FindTiles(session, testing::MakeGrid(kColumns, kRows, cells), 100, TileShape::Landscape,
                               progress.outputs, options),
                     Cancelled)
            << c.what;
        // The flag is set after 9 % of the cells; the next row's worth ends the matching.
        const int found = FoundCells(session);
        EXPECT_GE(found, kColumns * kRows * 9 / 100) << c.what;
        EXPECT_LE(found, kColumns * kRows * 10 / 100 + kColumns) << c.what;
    }
}

class CancelledCompositionTest : public ::testing::Test {
  protected:
    // 40 x 30 cells, each column its own tile, so the work is many tiles and many columns.
    void SetUp() override {
        grid = testing::EmptyGrid(kColumns, kRows);
        int32_t offset = 0;
        for (int c = 0; c < kColumns; ++c) {
            const Rgb color{static_cast<uint8_t>(6 * c), 90, static_cast<uint8_t>(250 - 6 * c)};
            offset =
                testing::AppendPictureTile(folder.File("tiles"), testing::SolidPicture(64, 48, color),
                                           testing::UniformSignature(color), "column " + std::to_string(c));
            const int32_t size = static_cast<int32_t>(FileSize(folder.File("tiles") + ".dat")) - offset;
            for (int r = 0; r < kRows; ++r) testing::PlaceTile(grid, c, r, "tiles", offset, size);
        }
    }

    static constexpr int kColumns = 40, kRows = 30;
    testing::TestSession session;
    CellGrid grid;
    testing::TempFolder folder;
};

// Both compositions stop at their next column (cell by cell) or tile (several threads), before
// anything is saved: the bar never reaches the end and the earlier file stays as it was.
TEST_F(CancelledCompositionTest, StopsBeforeTheEndAndSavesNothing) {
    const std::string out = folder.File("mosaic.bmp");
    testing::WriteFile(out, "earlier mosaic");
    struct Case {
        bool everyCell;
        int threads;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 1}, Case{false, 2}}) {
        SCOPED_TRACE(std::string(c.everyCell ? "cell by cell" : "tile by tile, threads ") +
                     std::to_string(c.threads));
        session.cancel = false;
        CancellingProgress progress(session, 10);
        bool saved = false;
        CompositionOptions options;
        options.decodeEveryCell = c.everyCell;
        options.threads = c.threads;
        EXPECT_THROW(ComposeMosaic(
                         session, grid, 28 * 21, TileShape::Landscape, folder.Path(),
                         [&](const TBigBmp&) { saved = true; }, progress.outputs, options),
                     Cancelled);
        EXPECT_FALSE(saved);
        ASSERT_FALSE(progress.recorder.positions.empty());
        // With one thread the stop comes within a column of the 10 % where it was asked for. A
        // second thread paints on unseen until the first reports, and a loaded machine may let it
        // paint every tile by then, so with two threads only the result counts: nothing saved.
        if (c.threads == 1) {
            EXPECT_LT(
                *std::max_element(progress.recorder.positions.begin(), progress.recorder.positions.end()),
                50);
        }
        EXPECT_EQ(testing::ReadFileText(out), "earlier mosaic");
    }
}

TEST(CancellingTest, TheCrossFadeStopsBeforeItsResult) {
    testing::TempFolder folder;
    SaveBitmapAsBmp(testing::SolidPicture(400, 300, {200, 20, 20}), folder.File("picture.bmp"));
    SaveBitmapAsBmp(testing::SolidPicture(240, 180, {20, 20, 200}), folder.File("mosaic.bmp"));
    std::atomic<bool> cancel{true};
    Bitmap result = testing::SolidPicture(2, 2, {0, 0, 0});
    EXPECT_THROW(
        CrossFadeTheBitmaps(folder.File("mosaic.bmp"), folder.File("picture.bmp"), 100, TileShape::Landscape,
                            50, result, nullptr, kDefaultPictureCeiling, &cancel),
        Cancelled);
    EXPECT_TRUE(result.Empty());
    cancel = false;
    EXPECT_TRUE(CrossFadeTheBitmaps(folder.File("mosaic.bmp"), folder.File("picture.bmp"), 100,
                                    TileShape::Landscape, 50, result, nullptr, kDefaultPictureCeiling,
                                    &cancel));
    EXPECT_EQ(result.Width(), 240);
}

TEST(TileSupplyTest, CellsWithoutTileAreTheCellsTheTilesCannotReach) {
    struct Case {
        int64_t cells, tiles;
        int32_t useLimit;
        int64_t white;
    };
    const Case cases[] = {
        {1120, 14, 5, 1050},  // 14 tiles, 5 uses each: 70 cells get one
        {100, 20, 5, 0},      // exactly enough
        {100, 30, 5, 0},      // more than enough: never negative
        {64, 0, 5, 64},       // nothing loaded
        {100000000, 1, 100000, 99900000},
        {10, int64_t{1} << 62, 100000, 0},  // a product past 64 bits counts as plenty
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellsWithoutTile(c.cells, c.tiles, c.useLimit), c.white) << c.cells << " " << c.tiles;
}

}  // namespace
}  // namespace pixadra
