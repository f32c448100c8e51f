/*
 * Drives RenderMosaic end to end against small tile databases built in a temporary folder, from a
 * 160 x 120 input of 8 x 8 one-coloured cells. The fixture resets a shared request, session and
 * memory figure, and every test changes only what it needs. Scripted dialogs record each question
 * and give queued answers. The tests cover the composed mosaic and its sources table, refusals
 * that must come before any loading or writing, the tile-supply and memory warnings, cancellation
 * at each step, output naming, the preview, damaged tiles, and how the mosaic and its table
 * replace earlier files when a rename fails or the process is killed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "common/ExifFixtures.h"
#include "common/FileSizeLimit.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/DamagedTile.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/IndexLoading.h"
#include "engine/matching/DetailDistance.h"
#include "engine/matching/TileGrid.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/RenderJob.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "imaging/Orientation.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/deepzoom/DeepZoomOwnership.h"
#include "imaging/deepzoom/DeepZoomStaging.h"
#include "reference/Composition.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra {
namespace {

using testing::Rgb;

// Six well-separated colours, so each cell's nearest tile is plain; they are written into pictures
// in blue, green, red byte order.
const Rgb kPalette[] = {{230, 20, 20},  {20, 200, 40}, {30, 40, 220},
                        {240, 240, 30}, {20, 20, 20},  {200, 90, 220}};

// The picture is 8 x 8 cells of 20 x 15 pixels (160 x 120, 64 landscape tiles), each cell one colour.
int CellColor(int c, int r) {
    // Neighbours along a row differ by 3 and along a column by 5 (mod 6), so no two adjacent cells
    // share a colour; for example, cell (1, 1) gives 8 % 6 = 2, the blue entry.
    return (c * 3 + r * 5) % 6;
}

// Each test starts from SetUp's request: 64 landscape tiles of 28 x 21 over a 4:3 picture, which
// gives an 8 x 8 grid and a 224 x 168 mosaic. Tests that loop over cases call SetUp again to undo
// the previous case's changes.
class RenderJobTest : public ::testing::Test {
  protected:
    testing::TestSession session;
    // Rewrites input.bmp as well, so tests that link to the picture must link to it again after
    // each call.
    void SetUp() override {
        Bitmap picture(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                const Rgb color = kPalette[CellColor(x / 20, y / 15)];
                uint8_t* p = picture.Row(y) + x * 3;
                p[0] = color.blue;
                p[1] = color.green;
                p[2] = color.red;
            }
        SaveBitmapAsBmp(picture, folder.File("input.bmp"));
        request.inputPath = folder.File("input.bmp");
        request.inputWidth = 160;
        request.inputHeight = 120;
        request.outputPath = folder.File("mosaic.bmp");
        request.databaseFolder = folder.Path();
        request.tileCount = 64;
        request.tileWidth = 28;
        request.tileHeight = 21;
        request.useLimit = 100;
        request.shape = TileShape::Landscape;
        request.seed = 5;
        // The memory check reads the member when it runs, not when SetUp does, so a test can lower
        // available afterwards and the render sees the new figure.
        request.availableMemory = [this] { return available; };
        // What an earlier render left in memory.
        session.tiles.clear();
        // A marker tile: while it is the only tile loaded, no database was loaded by the render
        // under test, which is what EarlierTilesKept checks.
        session.tiles.Add().Source = "earlier render";
    }

    // Solid tile pictures added as a real database would get them.
    void AddColours(const std::string& database, const std::vector<int>& colours) {
        // Each picture goes through AddPicture, as the program would add it, so the index, data
        // and signatures are the program's own. A failed add stops the test there.
        CreateFolders(folder.File("pictures"));
        for (int i : colours) {
            const std::string path = folder.File("pictures/" + database + "-" + std::to_string(i) + ".bmp");
            Bitmap picture = testing::SolidPicture(346, 259, kPalette[i]);
            ASSERT_TRUE(AddPicture(session, picture, path, folder.File(database), 90000, false, nullptr, 0));
        }
    }

    // Tiny tiles, for tests that need many of them.
    void AddTinyTiles(const std::string& database, int count) {
        // Tiles are appended straight to the index without going through AddPicture, which keeps
        // hundreds of them fast. Each is named by its database and number; the colour channels are
        // truncated to a byte, so large counts repeat colours.
        for (int i = 0; i < count; ++i) {
            const Rgb color{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 90};
            testing::AppendPictureTile(folder.File(database), testing::SolidPicture(8, 6, color),
                                       testing::UniformSignature(color), database + std::to_string(i));
        }
    }

    // True only when the session still holds just the marker tile that SetUp loaded.
    bool EarlierTilesKept() const {
        return session.tiles.size() == 1 && session.tiles[0] && session.tiles[0]->Source == "earlier render";
    }

    // Formats a message from the "Messages" section with the session's language, so expectations
    // follow the same wording as the job's dialogs.
    std::string Message(const std::string& key, const std::vector<std::string>& args = {}) const {
        return FormatLanguageWord(session.messages, "Messages", key, args);
    }

    testing::TempFolder folder;
    // Declared after session, because it binds to session.messages and members are built in order
    // of declaration.
    testing::ScriptedDialogs dialogs{session.messages};
    RenderRequest request;
    // 1 TiB, far above any need here, so no memory warning appears unless a test lowers it.
    int64_t available = int64_t{1} << 40;  // what the memory check is told
};

TEST_F(RenderJobTest, RendersThePictureFromTheDatabasesWithItsSourcesTable) {
    AddColours("alpha", {0, 1, 2, 3});
    // With two tiles of colour 0, the test expects alpha's, which was loaded first, in every
    // colour-0 cell. It also expects beta's to stay unused.
    AddColours("beta", {4, 5, 0});  // a second tile of colour 0, loaded after the first
    request.databaseNames = {"alpha", "beta"};
    request.sourcesTable = true;
    testing::RecordingPreview preview(100, 80);
    testing::ProgressRecorder recorder;

    // Given a preview and a progress recorder, the render should end Previewed with no dialog and
    // with the output name unchanged.
    const RenderResult result = RenderMosaic(session, request, &preview, recorder.Outputs());
    EXPECT_EQ(result.outcome, RenderOutcome::Previewed);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(result.outputPath, folder.File("mosaic.bmp"));

    // Tiles by source, as loaded: alpha's four, then beta's three.
    ASSERT_EQ(session.tiles.size(), 7u);
    // The map finds each loaded tile by its source path, which is the key the expectations below
    // use.
    std::map<std::string, const TDataBaseTile*> bySource;
    for (const auto& tile : session.tiles) bySource[tile->Source] = tile.get();
    // Colours 4 and 5 exist only in beta; every other colour comes from alpha, including 0, which
    // both databases hold.
    auto sourceOf = [&](int c, int r) {
        const int colour = CellColor(c, r);
        return folder.File("pictures/" + std::string(colour >= 4 ? "beta-" : "alpha-") +
                           std::to_string(colour) + ".bmp");
    };

    const Bitmap mosaic = testing::ReadMosaic(request.outputPath);
    ASSERT_EQ(mosaic.Width(), 8 * 28);
    ASSERT_EQ(mosaic.Height(), 8 * 21);
    // The result hands back the cells as they were composed, each with its tile.
    ASSERT_EQ(GridColumns(result.grid), 8);
    ASSERT_EQ(GridRows(result.grid), 8);
    std::string csv;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const TDataBaseTile* tile = bySource.at(sourceOf(c, r));
            // The tile as the job should scale it: decoded from its offset in the data file and
            // fitted to the landscape shape at 28 x 21 pixels.
            const Bitmap expected = testing::ExpectedTile(folder.File(tile->DataBaseName), tile->DataOffset,
                                                          tile->DataSize, TileShape::Landscape, 28 * 21);
            EXPECT_TRUE(testing::BlockEquals(mosaic, c * 28, r * 21, expected)) << c << "," << r;
            // The pixel at the middle of the cell (row + 10, column + 14). The bytes are blue,
            // green, red, so index 2 is red; a margin of 3 allows for decoding and scaling.
            const uint8_t* pixel = mosaic.Row(r * 21 + 10) + (c * 28 + 14) * 3;
            const Rgb colour = kPalette[CellColor(c, r)];
            EXPECT_NEAR(pixel[2], colour.red, 3);
            EXPECT_NEAR(pixel[1], colour.green, 3);
            EXPECT_NEAR(pixel[0], colour.blue, 3);
            // The grid is indexed by column, then row, matching the mosaic's c and r.
            EXPECT_EQ(result.grid[c][r].Source, sourceOf(c, r)) << c << "," << r;
            EXPECT_EQ(result.grid[c][r].DataOffset, tile->DataOffset) << c << "," << r;
            // The expected table has one line per row of cells, with sources separated by
            // semicolons and lines ended by CR LF.
            csv += (c > 0 ? ";" : "") + sourceOf(c, r);
        }
        csv += "\r\n";
    }
    EXPECT_EQ(testing::ReadFileText(request.outputPath + ".source.csv"), csv);
    EXPECT_EQ(bySource.at(folder.File("pictures/beta-0.bmp"))->UseCount, 0);

    ASSERT_EQ(preview.shown.size(), 1u);
    EXPECT_EQ(preview.shown[0].Width(), 100);
    // A 224 x 168 mosaic fitted into 100 x 80 keeps its 4:3 shape: 100 x 75.
    EXPECT_EQ(preview.shown[0].Height(), 75);
    // The progress bar is reset to 0 once the job ends.
    EXPECT_EQ(recorder.positions.back(), 0);
}

// A portrait photo as phones store it (rows sideways, EXIF orientation 6) renders the mosaic of
// the upright photo, the same as the photo stored upright.
TEST_F(RenderJobTest, APhotoStoredSidewaysRendersTheUprightMosaic) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    Bitmap upright;
    // The BMP input decoded upright, then encoded at the same JPEG quality both ways, so the two
    // inputs differ only in how the rows are stored.
    ASSERT_TRUE(LoadPicture(request.inputPath, upright, kDefaultPictureCeiling));
    const auto writeBytes = [](const std::string& path, const std::vector<uint8_t>& bytes) {
        testing::WriteFile(path, std::string(bytes.begin(), bytes.end()));
    };
    writeBytes(folder.File("upright.jpg"), EncodeJpeg(upright, 95));
    Bitmap sideways = upright;
    TurnUpright(sideways, 8);  // the inverse of orientation 6's turn
    // Turned, the 160 x 120 picture is 120 wide, so its rows really are stored sideways.
    ASSERT_EQ(sideways.Width(), 120);
    writeBytes(folder.File("sideways.jpg"),
               testing::WithJpegExif(EncodeJpeg(sideways, 95), testing::ExifWithOrientation(6)));
    Bitmap mosaics[2];
    const char* const inputs[] = {"upright.jpg", "sideways.jpg"};
    for (int i = 0; i < 2; ++i) {
        request.inputPath = folder.File(inputs[i]);
        request.outputPath = folder.File(std::string("mosaic-") + inputs[i] + ".bmp");
        ASSERT_EQ(RenderMosaic(session, request, nullptr, {}).outcome, RenderOutcome::Previewed) << inputs[i];
        mosaics[i] = testing::ReadMosaic(request.outputPath);
    }
    EXPECT_EQ(mosaics[1].Width(), 8 * 28);
    EXPECT_EQ(mosaics[1].Height(), 8 * 21);
    // Byte-for-byte equal mosaics show that the orientation was applied before the picture was
    // analysed.
    EXPECT_TRUE(mosaics[0] == mosaics[1]);
}

TEST_F(RenderJobTest, UseLimitOneWithTooFewTilesWarnsAndYesLeavesCellsWhite) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    AddColours("beta", {0});
    request.databaseNames = {"alpha", "beta"};
    request.useLimit = 1;
    request.sourcesTable = true;
    // Yes goes on past the supply warning; the dialog's Enter answer, checked below, is No.
    dialogs.Answer(ModalResult::Yes);

    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    // 7 tiles, one use each, for 64 cells: 57 stay white.
    // The highest tile index, then how many cells stay white: 7 tiles, one use each, 57 of 64.
    EXPECT_EQ(dialogs.requests[0].text, Message("MoreTilesAsInDatabase", {"6"}) + "\r\n\r\n" +
                                            Message("MoreTilesCellsLeftWhite", {"7", "1", "57", "64"}));
    EXPECT_EQ(dialogs.requests[0].source.arguments, std::vector<std::string>{"6"});
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Warning);
    EXPECT_EQ(dialogs.requests[0].enterResult, ModalResult::No);  // Enter keeps the old mosaic

    const Bitmap mosaic = testing::ReadMosaic(request.outputPath);
    int tiled = 0;
    for (int c = 0; c < 8; ++c)
        for (int r = 0; r < 8; ++r)
            if (!testing::BlockIsWhite(mosaic, c * 28, r * 21, 28, 21)) ++tiled;
    EXPECT_EQ(tiled, 7);
    const std::string csv = testing::ReadFileText(request.outputPath + ".source.csv");
    // Every one of the 8 rows lists 8 cells, so 7 separators, white cells included: 56 in all.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), ';'), 8 * 7);
    // A limit of one use holds for every tile, and with 57 white cells every tile is placed.
    for (const auto& tile : session.tiles) EXPECT_EQ(tile->UseCount, 1);
}

// The best assignment by detail: tiles striped in two of the palette's colours at several
// contrasts, so that their details differ, and uses that just suffice. Its total detail distance
// is no larger than the random order's, the likeness says it matched by detail, and colour
// correction, which acts on the placed tiles only, keeps its choices.
TEST_F(RenderJobTest, TheBestAssignmentByDetailBeatsTheRandomOrderByDetail) {
    CreateFolders(folder.File("pictures"));
    int added = 0;
    // 6 x 6 colour pairs at two contrasts, less the 6 solid pairs whose second contrast would
    // repeat the first: 66 tiles, enough for 64 cells at one use each.
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
            for (int contrast : {0, 1}) {
                if (a == b && contrast == 1) continue;
                Bitmap picture(346, 259);
                for (int y = 0; y < 259; ++y)
                    for (int x = 0; x < 346; ++x) {
                        // Contrast 0 splits the tile into two halves at column 173 of 346;
                        // contrast 1 alternates stripes 7 pixels wide.
                        const bool other = contrast == 0 ? x >= 173 : (x / 7) % 2 == 1;
                        const Rgb color = kPalette[other ? b : a];
                        uint8_t* p = picture.Row(y) + x * 3;
                        p[0] = color.blue;
                        p[1] = color.green;
                        p[2] = color.red;
                    }
                const std::string path = folder.File("pictures/s" + std::to_string(added++) + ".bmp");
                ASSERT_TRUE(
                    AddPicture(session, picture, path, folder.File("stripes"), 90000, false, nullptr, 0));
            }
    request.databaseNames = {"stripes"};
    request.useLimit = 1;
    request.match = TileMatch::Detail;
    request.measureLikeness = true;
    // Each render sums the detail distance between each placed tile's signature and its cell's,
    // using the shape's signature and detail entries, and keeps the tile indices in grid order for
    // comparing choices.
    auto render = [&](TileAssignment assignment, int32_t correction) {
        request.assignment = assignment;
        request.colorCorrection = correction;
        const RenderResult result = RenderMosaic(session, request, nullptr);
        EXPECT_EQ(result.outcome, RenderOutcome::Previewed);
        EXPECT_TRUE(result.likeness && result.likeness->byDetail);
        double total = 0.0;
        std::vector<int32_t> choices;
        for (const auto& column : result.grid)
            for (const TTile& cell : column) {
                EXPECT_TRUE(cell.Found);
                if (!cell.Found) continue;
                const TDataBaseTile& tile = *session.tiles[static_cast<std::size_t>(cell.TileIndex)];
                const std::size_t shape = ShapeIndex(request.shape);
                total +=
                    DetailDistance(tile.Signatures[shape], tile.Detail[shape], cell.Signature, kDetailWeight);
                choices.push_back(cell.TileIndex);
            }
        return std::make_pair(total, choices);
    };
    const auto random = render(TileAssignment::Random, 0);
    const auto best = render(TileAssignment::Optimal, 0);
    EXPECT_EQ(best.second.size(), 64u);
    // Strictly less: over 64 cells the optimal assignment must improve on the random order, not
    // merely tie with it.
    EXPECT_LT(best.first, random.first);
    const auto corrected = render(TileAssignment::Optimal, 50);
    // Same indices in the same cells, so colour correction changed the placed tiles' pixels, not
    // the choices.
    EXPECT_EQ(corrected.second, best.second);
    EXPECT_TRUE(dialogs.requests.empty());
}

// "Abbrechen" at any step of the job: nothing is written, the earlier mosaic and its table stay
// as they were, and no file is left beside them.
TEST_F(RenderJobTest, ACancelAtAnyStepLeavesTheEarlierMosaicAndTableWhole) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    request.sourcesTable = true;
    testing::WriteFile(folder.File("mosaic.bmp"), "earlier mosaic");
    testing::WriteFile(folder.File("mosaic.bmp.source.csv"), "earlier table");
    // Lists the folder's entries, so that a file the cancelled job left behind would show up as a
    // difference.
    const auto names = [this] {
        std::set<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            found.insert(entry.path().filename().string());
        return found;
    };
    const std::set<std::string> before = names();
    // Each step's progress label is found from its message text up to the "%s" placeholder, so the
    // match holds whatever the argument is.
    for (const char* step : {"LoadDataBase", "AnalysePicture", "FindTiles", "CreatePicture", "CreateCSV"}) {
        SCOPED_TRACE(step);
        const std::string word = GetLanguageWord(session.messages, "GaugeMessages", step);
        const std::string label = word.substr(0, word.find("%s"));
        testing::ProgressRecorder recorder;
        // The third callback runs as the job reports progress; it raises the cancel flag as soon
        // as the latest label belongs to the chosen step, so the cancel lands inside that step.
        const Progress progress{&recorder, &recorder, [&] {
                                    if (!recorder.labels.empty() && recorder.labels.back().starts_with(label))
                                        session.cancel = true;
                                }};
        // Cleared before each step, since the previous round left it raised.
        session.cancel = false;
        const RenderResult result = RenderMosaic(session, request, nullptr, progress);
        EXPECT_EQ(result.outcome, RenderOutcome::Cancelled);
        EXPECT_EQ(result.outputPath, request.outputPath);
        EXPECT_TRUE(result.grid.empty()) << "a stopped render describes no mosaic";
        EXPECT_EQ(testing::ReadFileText(folder.File("mosaic.bmp")), "earlier mosaic");
        EXPECT_EQ(testing::ReadFileText(folder.File("mosaic.bmp.source.csv")), "earlier table");
        EXPECT_EQ(names(), before);
        // After a cancel, the bar goes back to 0 and the label is emptied, as after a finished
        // job.
        EXPECT_EQ(recorder.positions.back(), 0);
        EXPECT_EQ(recorder.labels.back(), "");
    }
    // With the flag cleared, the next render runs through, so a cancel does not leave the session
    // stuck.
    session.cancel = false;
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    EXPECT_NE(testing::ReadFileText(folder.File("mosaic.bmp")), "earlier mosaic");
}

TEST_F(RenderJobTest, WithoutDatabasesRefusesBeforeAnyWorkAndKeepsTheEarlierMosaic) {
    testing::WriteFile(folder.File("mosaic.bmp"), "earlier mosaic");
    testing::WriteFile(folder.File("mosaic.bmp.source.csv"), "earlier table");
    request.databaseNames = {};
    request.sourcesTable = true;
    available = 0;  // the memory warning would come first if the refusal were late
    // Two Yes answers are queued, so that a memory warning would be answered and the job would go
    // on. One request in all shows that the refusal came first.
    dialogs.Answer(ModalResult::Yes);
    dialogs.Answer(ModalResult::Yes);
    const RenderResult result = RenderMosaic(session, request, nullptr);
    EXPECT_EQ(result.outcome, RenderOutcome::Declined);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text, Message("NoDataBaseChoosen"));
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Information);
    ASSERT_EQ(dialogs.requests[0].buttons.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].buttons[0].result, ModalResult::Ok);
    EXPECT_TRUE(EarlierTilesKept());
    EXPECT_TRUE(result.grid.empty());
    EXPECT_EQ(testing::ReadFileText(folder.File("mosaic.bmp")), "earlier mosaic");
    EXPECT_EQ(testing::ReadFileText(folder.File("mosaic.bmp.source.csv")), "earlier table");
}

TEST_F(RenderJobTest, SupplyCheckComparesTheRoundedShareWithTheLoadedTiles) {
    AddTinyTiles("a", 200);
    AddTinyTiles("b", 1);
    AddTinyTiles("c", 132);
    AddTinyTiles("d", 1);
    AddTinyTiles("e", 2);
    // A database without tiles: its index is the header alone.
    const std::vector<uint8_t> header = EncodeIndexHeader(0);
    testing::WriteFile(folder.File("none.idx"), std::string(header.begin(), header.end()));
    testing::WriteFile(folder.File("none.dat"), "");
    struct Case {
        int32_t tiles, limit;
        std::vector<std::string> databases;  // holding L tiles
        bool warned;
    };
    // R is the tile count divided by the use limit, rounded half to even. The job warns when R is
    // at least the number of tiles loaded: 1000 / 5 = 200 against 200 tiles warns, and against 201
    // it does not.
    const Case cases[] = {
        {1000, 5, {"a"}, true},            // R = 200 >= 200
        {1000, 5, {"a", "b"}, false},      // 201
        {1000, 3, {"a", "c", "b"}, true},  // R = 333 (333.33) >= 333
        {1000, 3, {"a", "c", "b", "d"}, false},
        {1000, 400, {"e"}, true},  // R = 2 (2.5 to even) >= 2
        {1000, 400, {"e", "d"}, false},
        {1000, 5, {"none"}, true},  // nothing loaded
    };
    for (const Case& c : cases) {
        testing::ScriptedDialogs answers{session.messages};
        // No declines every warning, so a warned case writes no file and a quiet one writes it.
        answers.Answer(ModalResult::No);
        // Removed first, so FileExists reports only what this case wrote.
        RemoveFile(folder.File("supply.bmp"));
        request.tileCount = c.tiles;
        request.useLimit = c.limit;
        request.databaseNames = c.databases;
        request.outputPath = folder.File("supply.bmp");
        const RenderOutcome outcome = RenderMosaic(session, request, nullptr).outcome;
        const int64_t loaded = static_cast<int64_t>(session.tiles.size());
        if (c.warned) {
            EXPECT_EQ(outcome, RenderOutcome::Declined) << loaded;
            ASSERT_EQ(answers.requests.size(), 1u) << loaded;
            // The cell count comes from the grid the job would build, which need not equal the
            // requested tile count.
            const GridSize grid = CalcTileGrid(160, 120, c.tiles, TileShape::Landscape);
            const int64_t cells = int64_t{grid.Columns} * grid.Rows;
            // When the loaded tiles at their limit cannot fill every cell, the message gives the
            // highest tile index and the white cells; otherwise it says the tiles will all be used
            // to the limit.
            const int64_t white = cells - loaded * c.limit;
            EXPECT_EQ(
                answers.requests[0].text,
                white > 0
                    ? Message("MoreTilesAsInDatabase", {std::to_string(loaded - 1)}) + "\r\n\r\n" +
                          Message("MoreTilesCellsLeftWhite", {std::to_string(loaded), std::to_string(c.limit),
                                                              std::to_string(white), std::to_string(cells)})
                    : Message("TilesUsedToTheLimit", {std::to_string(cells), std::to_string(c.limit)}));
            EXPECT_FALSE(FileExists(folder.File("supply.bmp")));
        } else {
            EXPECT_EQ(outcome, RenderOutcome::Previewed) << loaded;
            EXPECT_TRUE(answers.requests.empty()) << loaded;
            EXPECT_TRUE(FileExists(folder.File("supply.bmp")));
        }
    }
}

TEST_F(RenderJobTest, MemoryWarningShowsRoundedKilobytesAndNoDeclinesBeforeLoading) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    // The 224 x 168 mosaic is made in bands of two tile rows (42 pixel rows), which the BMP
    // writer turns upside down in a copy of its own, and the tile cache holds at most the
    // mosaic's pixels: 672 x (42 + 42) + 672 x 168 = 169344 bytes = 165 KB.
    const int64_t need = 672 * (42 + 42) + 672 * 168;
    ASSERT_EQ(BandRenderMemory(224, 168, 21, MosaicFormat::Bmp), need);
    struct Case {
        int64_t available;
        ModalResult answer;  // None: no question expected
        std::string availableText;
        RenderOutcome outcome;
    };
    // The question appears when available memory is at or below the need: one byte more passes
    // silently. 2560 bytes is 2.5 KB and shows as 2; 3584 is 3.5 KB and shows as 4, both rounded
    // half to even.
    const Case cases[] = {
        {need + 1, ModalResult::None, "", RenderOutcome::Previewed},
        {need, ModalResult::Yes, "165", RenderOutcome::Previewed},
        {2560, ModalResult::No, "2", RenderOutcome::Declined},    // 2.5 to even
        {3584, ModalResult::No, "4", RenderOutcome::Declined},    // 3.5 to even
        {0, ModalResult::Cancel, "0", RenderOutcome::Previewed},  // only No declines
    };
    for (const Case& c : cases) {
        // Restores the marker tile and the request, so that EarlierTilesKept below judges only
        // this case's render.
        SetUp();
        request.databaseNames = {"alpha"};
        available = c.available;
        testing::ScriptedDialogs answers{session.messages};
        if (c.answer != ModalResult::None) answers.Answer(c.answer);
        EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, c.outcome) << c.available;
        if (c.answer == ModalResult::None) {
            EXPECT_TRUE(answers.requests.empty());
            continue;
        }
        ASSERT_EQ(answers.requests.size(), 1u) << c.available;
        EXPECT_EQ(answers.requests[0].text, Message("NotEnoughMemory", {c.availableText, "165"}));
        EXPECT_EQ(answers.requests[0].kind, DialogKind::Warning);
        ASSERT_EQ(answers.requests[0].buttons.size(), 2u);
        // The second button is No, and Enter also answers No.
        EXPECT_EQ(answers.requests[0].buttons[1].result, ModalResult::No);
        EXPECT_EQ(answers.requests[0].enterResult, ModalResult::No);  // Enter keeps the old mosaic
        // A declined memory question leaves the marker tile in place: it was asked before any
        // database was loaded.
        if (c.outcome == RenderOutcome::Declined) {
            EXPECT_TRUE(EarlierTilesKept());
        }
    }
}

TEST_F(RenderJobTest, RefusesBeforeLoadingOrWritingAnything) {
    AddColours("alpha", {0, 1});
    request.databaseNames = {"alpha"};
    available = 0;  // a memory warning would come first if the refusals were late
    struct Case {
        const char* what;
        std::string input;
        int32_t recordedWidth, recordedHeight, tiles, tileWidth, tileHeight, shape;
        std::string key;
        std::vector<std::string> args;
        std::string reason = {};  // why the picture did not load, in a paragraph after the message
        std::string output = "refused";
    };
    // The sentence that explains why a picture failed to load, built with the picture's file name
    // as the job builds it.
    const auto reason = [this](const std::string& key, const std::string& name) {
        return FormatLanguageWord(session.messages, "PictureLoadFailures", key, {name});
    };
    const std::string gone = folder.File("gone.png");
    // The database's index file stands in for an input that exists but is in no picture format.
    const std::string index = folder.File("alpha.idx");
    const std::string broken = folder.File("broken.png");
    testing::WriteFile(broken, "not a picture");
    const std::string missing = reason("Missing", "gone.png");
    const std::string unknown = reason("UnknownFormat", "alpha.idx");
    const std::string damaged = reason("Damaged", "broken.png");
    // The last three kinds of case use the recorded size and tile sizes, not the file: 8 columns
    // of 6000 x 4500 make 48000 x 36000, which is beyond what a BMP holds, and 8 x 8400 = 67200
    // exceeds the JPEG side limit of 65500. The last output name picks JPEG by its extension.
    const Case cases[] = {
        {"picture gone", gone, 160, 120, 64, 28, 21, 2, "CanNotRenderPicture", {gone}, missing},
        {"not a picture", index, 160, 120, 64, 28, 21, 2, "CanNotRenderPicture", {index}, unknown},
        {"damaged picture", broken, 160, 120, 64, 28, 21, 2, "CanNotRenderPicture", {broken}, damaged},
        {"cells below a pixel",
         "",
         160,
         120,
         100000,
         30,
         30,
         0,
         "TooManyTilesForPicture",
         {"160", "120", "100000"}},
        {"recorded size too small", "", 1, 1, 64, 28, 21, 2, "TooManyTilesForPicture", {"1", "1", "64"}},
        {"BMP beyond 4 GiB", "", 160, 120, 64, 6000, 4500, 2, "MosaicTooLarge", {"48000", "36000"}},
        {"JPEG beyond its sides",
         "",
         160,
         120,
         64,
         8400,
         6300,
         2,
         "JpegTooLarge",
         {"67200", "50400", "65500"},
         "",
         "refused.jpg"},
    };
    for (const Case& c : cases) {
        SetUp();
        session.messages.decimalSeparator = ",";  // figures grouped "2.147.483.647"
        testing::ScriptedDialogs answers{session.messages};
        answers.Answer(ModalResult::Yes);
        request.databaseNames = {"alpha"};
        if (!c.input.empty()) request.inputPath = c.input;
        request.inputWidth = c.recordedWidth;
        request.inputHeight = c.recordedHeight;
        request.tileCount = c.tiles;
        request.tileWidth = c.tileWidth;
        request.tileHeight = c.tileHeight;
        request.shape = TileShapeFromCode(c.shape);
        request.outputPath = folder.File(c.output);
        // With one Yes queued, any later question would have been answered and the job would have
        // gone on; exactly one Information request proves the refusal was the first thing that
        // happened.
        const RenderResult result = RenderMosaic(session, request, nullptr);
        EXPECT_EQ(result.outcome, RenderOutcome::Declined) << c.what;
        ASSERT_EQ(answers.requests.size(), 1u) << c.what;
        // When a load failure has a reason, it follows the message after a blank line.
        EXPECT_EQ(answers.requests[0].text,
                  Message(c.key, c.args) + (c.reason.empty() ? "" : "\r\n\r\n" + c.reason))
            << c.what;
        EXPECT_EQ(answers.requests[0].source.key, c.key) << c.what;
        EXPECT_EQ(answers.requests[0].kind, DialogKind::Information) << c.what;
        EXPECT_TRUE(EarlierTilesKept()) << c.what;
        EXPECT_EQ(result.outputPath, folder.File(c.output)) << c.what;
        // Nothing may be written for a refused request, whether under the given name or under a
        // .bmp name made from it.
        EXPECT_FALSE(FileExists(folder.File("refused.bmp"))) << c.what;
        EXPECT_FALSE(FileExists(folder.File(c.output))) << c.what;
    }
}

// An output that is the picture (by any name) or that cannot be written is refused before the
// picture is read or a database loaded, naming the file the user gave.
TEST_F(RenderJobTest, RefusesAnOutputThatIsThePictureOrCannotBeWrittenBeforeAnyWork) {
    AddColours("alpha", {0, 1});
    const std::string input = request.inputPath;
    const std::string pictureBytes = testing::ReadFileText(input);
    // A symbolic link to the picture, made once; unlike the hard link below, it follows the
    // picture when SetUp rewrites it.
    ASSERT_EQ(::symlink(input.c_str(), folder.File("soft.bmp").c_str()), 0);
    // A folder named taken.bmp, so the output "taken", once given .bmp, collides with a directory.
    CreateFolders(folder.File("taken.bmp"));
    // A folder where the table of m.bmp would go, so only a render that writes a table is refused.
    CreateFolders(folder.File("m.bmp.source.csv"));
    struct Case {
        const char* what;
        std::string output;
        bool sourcesTable;
        std::string key;
        std::vector<std::string> args;  // the last one may be left out: the system's reason
    };
    // The identity cases expect the output's name as the job completes it, then the picture's
    // path; "input" becomes input.bmp. For /proc only the name is listed, because the system's
    // reason varies there, so the check below compares only the words before that argument.
    std::vector<Case> cases = {
        {"the picture", input, false, "OutputIsPicture", {input, input}},
        {"without .bmp", folder.File("input"), false, "OutputIsPicture", {input, input}},
        {"another spelling",
         folder.Path() + "./input.bmp",
         false,
         "OutputIsPicture",
         {folder.Path() + "./input.bmp", input}},
        {"a hard link", folder.File("hard.bmp"), false, "OutputIsPicture", {folder.File("hard.bmp"), input}},
        {"a symbolic link",
         folder.File("soft.bmp"),
         false,
         "OutputIsPicture",
         {folder.File("soft.bmp"), input}},
        {"a missing folder",
         folder.File("gone/m.bmp"),
         false,
         "CanNotWriteMosaic",
         {folder.File("gone/m.bmp"), std::strerror(ENOENT)}},
        {"a file for a folder",
         folder.File("input.bmp/m.bmp"),
         false,
         "CanNotWriteMosaic",
         {folder.File("input.bmp/m.bmp"), std::strerror(ENOTDIR)}},
        {"a folder of the mosaic's name",
         folder.File("taken"),
         false,
         "CanNotWriteMosaic",
         {folder.File("taken.bmp"), std::strerror(EISDIR)}},
        {"a folder of the table's name",
         folder.File("m.bmp"),
         true,
         "CanNotWriteMosaic",
         {folder.File("m.bmp.source.csv"), std::strerror(EISDIR)}},
        {"a folder the system keeps", "/proc/m.bmp", false, "CanNotWriteMosaic", {"/proc/m.bmp"}},
    };
    if (::geteuid() != 0) {  // permissions do not hold the superuser back
        CreateFolders(folder.File("locked"));
        ::chmod(folder.File("locked").c_str(), 0555);
        cases.push_back({"a folder without write permission",
                         folder.File("locked/m.bmp"),
                         false,
                         "CanNotWriteMosaic",
                         {folder.File("locked/m.bmp"), std::strerror(EACCES)}});
    }
    for (const Case& c : cases) {
        SetUp();  // writes the picture anew, so its hard link is made anew
        RemoveFile(folder.File("hard.bmp"));
        ASSERT_EQ(::link(input.c_str(), folder.File("hard.bmp").c_str()), 0);
        available = 0;  // a memory warning would come first if the refusals were late
        testing::ScriptedDialogs answers{session.messages};
        answers.Answer(ModalResult::Yes);
        request.databaseNames = {"alpha"};
        request.outputPath = c.output;
        request.sourcesTable = c.sourcesTable;
        const RenderResult result = RenderMosaic(session, request, nullptr);
        EXPECT_EQ(result.outcome, RenderOutcome::Declined) << c.what;
        ASSERT_EQ(answers.requests.size(), 1u) << c.what;
        EXPECT_EQ(answers.requests[0].source.key, c.key) << c.what;
        // With one argument the reason is not predictable, so only the message's start, up to the
        // first missing argument, is compared.
        if (c.args.size() == 1) {
            EXPECT_THAT(answers.requests[0].text,
                        testing::StartsWith(testing::WordsBefore(session.messages, c.key, c.args)))
                << c.what;
        } else {
            EXPECT_EQ(answers.requests[0].text, Message(c.key, c.args)) << c.what;
        }
        EXPECT_EQ(answers.requests[0].kind, DialogKind::Information) << c.what;
        EXPECT_TRUE(EarlierTilesKept()) << c.what;
        EXPECT_EQ(result.outputPath, c.output) << c.what;
        // The picture's bytes are unchanged, so no refusal opened it for writing.
        EXPECT_EQ(testing::ReadFileText(input), pictureBytes) << c.what;
        EXPECT_FALSE(FileExists(folder.File("m.bmp"))) << c.what;
    }
    ::chmod(folder.File("locked").c_str(), 0755);
}

// The refusal of a picture above the ceiling gives its size and the ceiling in the sentence.
TEST_F(RenderJobTest, APictureAboveTheCeilingIsRefusedWithItsSizeAndTheCeiling) {
    AddColours("alpha", {0, 1});
    request.databaseNames = {"alpha"};
    testing::ScriptedDialogs answers{session.messages};
    session.messages.decimalSeparator = ",";  // the ceiling's figure is grouped "19.199"
    // One pixel below 160 x 120 = 19200, so the input alone is over the ceiling.
    session.pictureCeiling = 160 * 120 - 1;
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Declined);
    ASSERT_EQ(answers.requests.size(), 1u);
    EXPECT_EQ(answers.requests[0].text,
              Message("CanNotRenderPicture", {request.inputPath}) + "\r\n\r\n" +
                  FormatLanguageWord(session.messages, "PictureLoadFailures", "TooLarge",
                                     {"input.bmp", "160", "120", "19.199"}));
    EXPECT_TRUE(EarlierTilesKept());
    EXPECT_FALSE(FileExists(request.outputPath));
}

// A name with a mosaic format's extension (in any case) keeps it; any other gets ".bmp".
TEST_F(RenderJobTest, OutputNameEndsInBmpAndTheChangeReachesTheCaller) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    // A folder whose name has a dot, to show that only the file name's own extension counts.
    CreateFolders(folder.File("my.folder"));
    struct Case {
        std::string given, expected;
    };
    const Case cases[] = {
        {"mosaic.gif", "mosaic.gif.bmp"},
        {"mosaic.JPG", "mosaic.JPG"},
        {"Mosaic.TiFf", "Mosaic.TiFf"},
        {"mosaic.Png", "mosaic.Png"},
        {"Mosaic.Bmp", "Mosaic.Bmp"},
        {"mosaic", "mosaic.bmp"},
        {"my.folder/mosaic", "my.folder/mosaic.bmp"},
    };
    for (const Case& c : cases) {
        request.databaseNames = {"alpha"};
        request.sourcesTable = true;
        request.outputPath = folder.File(c.given);
        const RenderResult result = RenderMosaic(session, request, nullptr);
        EXPECT_EQ(result.outcome, RenderOutcome::Previewed) << c.given;
        EXPECT_EQ(result.outputPath, folder.File(c.expected));
        EXPECT_TRUE(FileExists(folder.File(c.expected))) << c.given;
        EXPECT_TRUE(FileExists(folder.File(c.expected + ".source.csv"))) << c.given;
    }
    // The .gif name itself was never written: the job used mosaic.gif.bmp instead.
    EXPECT_FALSE(FileExists(folder.File("mosaic.gif")));
}

// Bytes this process has read through read(2) and its relatives so far.
int64_t BytesReadSoFar() {
    // Reads key and value pairs from the kernel's per-process I/O counters until "rchar:" is
    // found; -1 means the file was absent or had no such entry.
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

TEST_F(RenderJobTest, PreviewIsTheWrittenMosaicFittedIntoTheViewAndNothingIsReadBack) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    struct Case {
        int width, height;
    };
    // The mosaic is 224 x 168: shrunk either way, kept whole, and shrunk by one pixel.
    for (const Case c : {Case{100, 80}, Case{237, 317}, Case{1000, 1000}, Case{224, 168}, Case{225, 169},
                         Case{224, 300}, Case{3, 1}}) {
        testing::RecordingPreview preview(c.width, c.height);
        ASSERT_EQ(RenderMosaic(session, request, &preview).outcome, RenderOutcome::Previewed);
        Bitmap expected;
        // The expected preview is the file the test reads back, fitted into the same box; it must
        // equal what the preview received.
        ASSERT_TRUE(FitIntoBox(testing::ReadMosaic(request.outputPath), expected, c.width, c.height));
        ASSERT_EQ(preview.shown.size(), 1u);
        EXPECT_EQ(preview.shown[0], expected) << c.width << " x " << c.height;
    }

    // Without a preview (the command line) the mosaic is not read at all: what the job reads
    // is the input picture and the database, less than the mosaic alone (451,638 bytes).
    request.tileWidth = 56;
    request.tileHeight = 42;
    const int64_t read =
        FileSize(request.inputPath) + FileSize(folder.File("alpha.idx")) + FileSize(folder.File("alpha.dat"));
    const int64_t before = BytesReadSoFar();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    const int64_t mosaicBytes = FileSize(request.outputPath);
    // The mosaic must outweigh everything the job needs to read, otherwise the bound below would
    // prove nothing.
    ASSERT_GT(mosaicBytes, read);
    // Reading fewer bytes than the mosaic holds shows the job never read the mosaic back.
    EXPECT_LT(BytesReadSoFar() - before, mosaicBytes);
}

TEST_F(RenderJobTest, DamagedTileEndsTheRenderNamedAsTheEditPageListsIt) {
    // Tile 07 of 00..11 does not decode; it is the closest to the dark cells of the picture.
    AddTinyTiles("many", 7);
    // Seven good tiles, the broken one as 07, then four more, so tiles run from 00 to 11.
    testing::AppendBrokenTile(folder.File("many"), "broken");
    AddTinyTiles("many", 4);
    request.databaseNames = {"many"};
    testing::WriteFile(request.outputPath, "earlier mosaic");
    try {
        RenderMosaic(session, request, nullptr);
        FAIL() << "the damaged tile was not noticed";
    } catch (const DamagedTileError& error) {
        const std::string message = error.what();
        // rfind with position 0 succeeds only at the start, so this checks that the message begins
        // with the tile's number, name and database.
        EXPECT_EQ(
            message.rfind(
                testing::WordsBefore(session.messages, "DamagedTile", {"07", "/pictures/broken", "many"}), 0),
            0u)
            << message;
        EXPECT_EQ(message, FormatLanguageWord(session.messages, "Messages", "DamagedTile",
                                              {"07", "/pictures/broken", "many", error.reason}));
        // The decoder's own reason is kept in the error and mentions JPEG.
        EXPECT_NE(error.reason.find("JPEG"), std::string::npos) << error.reason;
    }
    // The earlier mosaic is untouched, so the failed composition never replaced it.
    EXPECT_EQ(testing::ReadFileText(request.outputPath), "earlier mosaic");

    // A data file cut short inside a listed tile names that tile too.
    LoadDataBase(session, folder.File("many"));
    const TDataBaseTile& last = *session.tiles.back();
    const std::vector<uint8_t> data = ReadWholeFile(folder.File("many.dat"));
    // Cut one byte into the last tile, so its listing reaches past the end of the data file.
    testing::WriteFile(folder.File("many.dat"),
                       std::string(data.begin(), data.begin() + last.DataOffset + 1));
    CellGrid grid = testing::EmptyGrid(2, 2);
    testing::PlaceTile(grid, 1, 1, "many", last.DataOffset, last.DataSize);
    EXPECT_THAT(
        [&] {
            // CreatePicture is called on a hand-built 2 x 2 grid holding only the cut tile, so no
            // other tile can fail first.
            CreatePicture(session, grid, request.outputPath, 28 * 21, TileShape::Landscape, folder.Path());
        },
        testing::ThrowsMessage<DamagedTileError>(testing::StartsWith(
            testing::WordsBefore(session.messages, "DamagedTile", {"11", "/pictures/many3", "many"}))))
        << "the cut tile was not noticed";
    EXPECT_EQ(testing::ReadFileText(request.outputPath), "earlier mosaic");
}

TEST_F(RenderJobTest, MosaicThatDoesNotReadBackForThePreviewIsUnreadable) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    testing::RecordingPreview nowhere(0, 0);
    // A preview of 0 x 0 cannot show the mosaic. The render still writes it but ends Unreadable,
    // with an Error dialog and nothing shown.
    EXPECT_EQ(RenderMosaic(session, request, &nowhere).outcome, RenderOutcome::Unreadable);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text,
              GetLanguageWord(session.messages, "Messages", "CanNotOpenDonePicture"));
    EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Error);
    EXPECT_TRUE(nowhere.shown.empty());
    EXPECT_EQ(testing::ReadMosaic(request.outputPath).Width(), 8 * 28);
}

// The ceiling on pictures read guards the input and the tiles; the mosaic the job wrote itself
// (480 x 360 here, more than the ceiling) is still previewed.
TEST_F(RenderJobTest, ItsOwnMosaicIsPreviewedAboveTheCeilingOnPictures) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});  // tiles of 346 x 259
    request.databaseNames = {"alpha"};
    request.tileWidth = 60;
    // 8 columns of 60 and 8 rows of 45 give 480 x 360 = 172,800 pixels, above a ceiling of
    // 100,000; the input (19,200) and each tile (346 x 259 = 89,614) stay below it.
    request.tileHeight = 45;
    testing::RecordingPreview preview(100, 80);
    session.pictureCeiling = 100000;
    EXPECT_EQ(RenderMosaic(session, request, &preview).outcome, RenderOutcome::Previewed);
    EXPECT_TRUE(dialogs.requests.empty());
    EXPECT_EQ(preview.shown.size(), 1u);
    EXPECT_EQ(testing::ReadMosaic(request.outputPath).Width(), 480);
}

TEST_F(RenderJobTest, SourcesTableThatCannotBeWrittenLeavesTheEarlierMosaicAndTable) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    request.sourcesTable = true;
    // Tiles of 4 x 3 pixels: a mosaic of 2358 bytes and a table of 64 picture paths, which is larger.
    request.tileWidth = 4;
    request.tileHeight = 3;
    const std::string mosaic = folder.File("mosaic.bmp"), table = mosaic + ".source.csv";
    // 8 tiles of 4 pixels make 32 pixels, 96 bytes a row; 8 tiles of 3 rows make 24 rows: 54 + 24
    // x 96 = 2358 bytes.
    const int64_t mosaicBytes = 54 + 24 * 96;
    // 64 paths, each as long as alpha-0's, already exceed the mosaic, so the table is the larger
    // file.
    ASSERT_GT(64 * folder.File("pictures/alpha-0.bmp").size(), static_cast<std::size_t>(mosaicBytes));
    const std::set<std::string> before = {"alpha.dat", "alpha.idx", "input.bmp", "mosaic.bmp", "pictures"};
    struct Case {
        const char* what;
        bool diskFull;  // else the table's name is taken by a folder
    };
    for (const Case c : {Case{"disk full", true}, Case{"a folder in the way", false}}) {
        testing::WriteFile(mosaic, "earlier mosaic");
        if (c.diskFull) {
            testing::WriteFile(table, "earlier table");
            // Room for the mosaic and 100 bytes more: the mosaic's write succeeds and the table's
            // runs out of space, so the failure comes after the mosaic is complete.
            testing::FileSizeLimit limit(mosaicBytes + 100);
            EXPECT_THROW(RenderMosaic(session, request, nullptr), FileError) << c.what;
        } else {
            RemoveFile(table);
            // A folder at the table's name is caught by the check before any work, so this case is
            // Declined rather than thrown.
            CreateFolders(table);
            testing::ScriptedDialogs answers{session.messages};
            EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Declined) << c.what;
            ASSERT_EQ(answers.requests.size(), 1u);
            EXPECT_EQ(answers.requests[0].text, Message("CanNotWriteMosaic", {table, std::strerror(EISDIR)}));
        }
        EXPECT_EQ(testing::ReadFileText(mosaic), "earlier mosaic") << c.what;
        if (c.diskFull) {
            EXPECT_EQ(testing::ReadFileText(table), "earlier table") << c.what;
        }
        std::set<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            entries.insert(entry.path().filename());
        std::set<std::string> expected = before;
        // In both cases something stands at the table's name: the earlier table or the folder. No
        // other file may appear.
        expected.insert("mosaic.bmp.source.csv");
        EXPECT_EQ(entries, expected) << c.what;
    }
    // With room for both, both are replaced.
    std::filesystem::remove(table);
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    EXPECT_EQ(FileSize(mosaic), mosaicBytes);
    EXPECT_GT(FileSize(table), mosaicBytes);
}

// The files the user sees in the test's folder (hidden temporaries left by a killed process are
// removed by the next writer there).
std::set<std::string> VisibleEntries(const std::string& folder) {
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name[0] != '.') entries.insert(name);
    }
    return entries;
}

// Every rename that puts a new mosaic and its table in place fails, or ends the process, in
// turn: the table on disk describes the mosaic on disk or is absent. The renames are: the
// earlier table aside, the mosaic, the new table (when one is written).
TEST_F(RenderJobTest, TheTableOnDiskDescribesTheMosaicOnDiskWhateverRenameFailsOrIsKilled) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    const std::string mosaic = folder.File("mosaic.bmp"), table = mosaic + ".source.csv";
    request.sourcesTable = true;
    // A clean first render supplies the bytes of the new mosaic and table that the cases
    // recognise.
    ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    const std::string newMosaic = testing::ReadFileText(mosaic), newTable = testing::ReadFileText(table);
    const std::string earlierMosaic = "earlier mosaic", earlierTable = "earlier table";

    // What stands on disk, named; the bytes would fill the screen.
    const auto named = [&](const std::string& path) -> std::string {
        if (!FileExists(path)) return "none";
        const std::string bytes = testing::ReadFileText(path);
        if (bytes == newMosaic) return "new mosaic";
        if (bytes == newTable) return "new table";
        return bytes;  // "earlier ..." or something unexpected
    };

    enum class Fault { FailedRename, KillBefore, KillAfter };
    struct Case {
        bool withTable;
        int rename;  // 0-based
        Fault fault;
        const char* mosaic;
        const char* table;
    };
    // Each case names the rename call that misbehaves, counted from 0, how it misbehaves, and what
    // must then stand on disk. For example, a failure on the table's final rename (2) leaves the
    // new mosaic with no table, never with the earlier one.
    const Case cases[] = {
        {true, 0, Fault::FailedRename, "earlier mosaic", "earlier table"},
        {true, 1, Fault::FailedRename, "earlier mosaic", "earlier table"},  // the earlier table comes back
        {true, 2, Fault::FailedRename, "new mosaic", "none"},
        {true, 0, Fault::KillBefore, "earlier mosaic", "earlier table"},
        {true, 1, Fault::KillBefore, "earlier mosaic", "none"},
        {true, 2, Fault::KillBefore, "new mosaic", "none"},
        {true, 2, Fault::KillAfter, "new mosaic", "new table"},
        {false, 0, Fault::FailedRename, "earlier mosaic", "earlier table"},
        {false, 1, Fault::FailedRename, "earlier mosaic", "earlier table"},
        {false, 0, Fault::KillBefore, "earlier mosaic", "earlier table"},
        {false, 1, Fault::KillBefore, "earlier mosaic", "none"},
        {false, 1, Fault::KillAfter, "new mosaic", "none"},  // the earlier table went with the old mosaic
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.withTable ? "with" : "without") + " a table, rename " +
                                 std::to_string(c.rename) + ", fault " +
                                 std::to_string(static_cast<int>(c.fault));
        testing::WriteFile(mosaic, "earlier mosaic");
        testing::WriteFile(table, "earlier table");
        request.outputPath = mosaic;
        request.sourcesTable = c.withTable;
        int calls = 0;
        // c is captured by copy and calls by reference, so each case counts its own renames.
        // FailedRename returns EIO without renaming. KillBefore dies before the real rename, and
        // KillAfter dies right after it.
        request.rename = [&calls, c](const std::string& from, const std::string& to) {
            const int call = calls++;
            if (call == c.rename && c.fault == Fault::FailedRename) return EIO;
            if (call == c.rename && c.fault == Fault::KillBefore) ::raise(SIGKILL);
            const int error = File::TryRename(from, to);
            if (call == c.rename && c.fault == Fault::KillAfter) ::raise(SIGKILL);
            return error;
        };
        if (c.fault == Fault::FailedRename) {
            // Caught here: a matcher might run the render twice.
            std::string message = "no error";
            try {
                RenderMosaic(session, request, nullptr);
            } catch (const FileError& error) {
                message = error.what();
            }
            EXPECT_THAT(message, testing::AllOf(testing::HasSubstr("\"" + mosaic),
                                                testing::Not(testing::HasSubstr(".tmp-"))))
                << what;
        } else {
            // The kill is raised in a forked child, so only the child dies. _exit leaves without
            // running the test framework's exit handlers. Exit 2 or 0 means the child finished
            // without being killed, which the parent reports as a failure.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                try {
                    RenderMosaic(session, request, nullptr);
                } catch (...) {
                    ::_exit(2);
                }
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status)) << what << ": the process was not killed";
        }
        EXPECT_EQ(named(mosaic), c.mosaic) << what;
        EXPECT_EQ(named(table), c.table) << what;
        // The expected visible entries are the database, the input and pictures, the mosaic and,
        // unless the case expects none, the table.
        std::set<std::string> expected = {"alpha.dat", "alpha.idx", "input.bmp", "pictures", "mosaic.bmp"};
        if (std::string(c.table) != "none") expected.insert("mosaic.bmp.source.csv");
        EXPECT_EQ(VisibleEntries(folder.Path()), expected) << what;
    }
}

TEST_F(RenderJobTest, ErrorsLeaveEarlierFilesAsTheyWere) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};

    // A data file cut short: the composition fails and the earlier mosaic stays as it was.
    const std::vector<uint8_t> data = ReadWholeFile(folder.File("alpha.dat"));
    // Keeping only the first 100 bytes leaves the listed tiles reaching past the data's end, so
    // composing the mosaic fails.
    testing::WriteFile(folder.File("alpha.dat"), std::string(data.begin(), data.begin() + 100));
    testing::WriteFile(folder.File("kept.bmp"), "earlier mosaic");
    request.outputPath = folder.File("kept.bmp");
    request.sourcesTable = false;
    EXPECT_THROW(RenderMosaic(session, request, nullptr), PixadraError);
    EXPECT_EQ(testing::ReadFileText(folder.File("kept.bmp")), "earlier mosaic");
}

// Removing a zoomable mosaic's old pyramid is slow (seconds for a few thousand tiles): the new
// sources table is in place before it starts, so a kill during the removal leaves the new
// mosaic with its table, and the next writer clears the rest.
TEST_F(RenderJobTest, AZoomableMosaicsNewTableIsInPlaceBeforeTheOldPyramidGoes) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    request.sourcesTable = true;
    request.outputPath = folder.File("z.dzi");
    ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    const std::string table = folder.File("z.dzi.source.csv");
    const std::string newTable = testing::ReadFileText(table);
    testing::WriteFile(table, "earlier table");
    // The old pyramid, set aside under a hidden ".z.dzi.old-" name, is still waiting to be
    // removed.
    const auto oldPyramidWaits = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
            if (entry.path().filename().string().rfind(".z.dzi.old-", 0) == 0) return true;
        return false;
    };
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Killed right after the new table's rename, as a kill during the removal would.
        request.rename = [&](const std::string& from, const std::string& to) {
            const bool waits = oldPyramidWaits();
            const int error = File::TryRename(from, to);
            if (to != table) return error;
            if (!waits) ::_exit(3);
            ::raise(SIGKILL);
            return error;
        };
        try {
            RenderMosaic(session, request, nullptr);
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status)
                                     << " (3: the old pyramid was gone before the table came)";
    EXPECT_EQ(testing::ReadFileText(table), newTable);
    EXPECT_TRUE(FileExists(folder.File("z.html")));
    { DeepZoomStaging next(folder.File("other.dzi")); }
    EXPECT_FALSE(oldPyramidWaits());
    // Clearing the leftovers did not disturb the new table.
    EXPECT_EQ(testing::ReadFileText(table), newTable);
}

// The wizard's question before a zoomable mosaic replaces a page and files folder it did not
// write (a page a browser saved): a confirmation whose Enter answers No, naming both; No keeps
// them, Yes replaces them, and the program's own page is replaced without asking.
TEST_F(RenderJobTest, AZoomableMosaicAsksBeforeReplacingAPageItDidNotWrite) {
    AddColours("alpha", {0, 1, 2, 3, 4, 5});
    request.databaseNames = {"alpha"};
    request.outputPath = folder.File("Urlaub.dzi");
    const std::string page = folder.File("Urlaub.html"), files = folder.File("Urlaub_files");
    // A page whose generator line names a browser, with a files folder beside it, so the job must
    // treat both as not its own.
    testing::WriteFile(page, "<html><head><meta name=\"generator\" content=\"Browser\"></head></html>");
    ASSERT_TRUE(CreateFolders(files));
    testing::WriteFile(files + "/photo.jpg", "photo");

    dialogs.Answer(ModalResult::No);
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Declined);
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].text,
              Message("ZoomableReplacesForeignFiles", {request.outputPath, page + "“, „" + files}));
    EXPECT_EQ(dialogs.requests[0].enterResult, ModalResult::No);
    EXPECT_EQ(testing::ReadFileText(files + "/photo.jpg"), "photo");
    // Declining leaves the foreign photo and writes no .dzi.
    EXPECT_FALSE(FileExists(request.outputPath));

    dialogs.Answer(ModalResult::Yes);
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    EXPECT_FALSE(FileExists(files + "/photo.jpg"));
    // Once replaced, the page carries the program's own generator line, which marks it as the
    // program's.
    EXPECT_NE(testing::ReadFileText(page).find(kDeepZoomGeneratorLine), std::string::npos);
    // The third render replaces the program's own page without a new question, so the count stays
    // at two.
    EXPECT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    EXPECT_EQ(dialogs.requests.size(), 2u) << "asked again before replacing its own page";
}

}  // namespace
}  // namespace pixadra
