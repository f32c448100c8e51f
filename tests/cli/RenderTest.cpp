// render through the built executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "engine/matching/TileGrid.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::testing {
namespace {

// One row of the parameter table below: the --shape and --tile-width values given (nullptr leaves
// the option out) and the tile size the mosaic must show. shapeCode is handed to TileShapeFromCode
// so the expected grid is computed for the same shape the option names.
struct TileSizeCase {
    const char* shape;  // nullptr: the default (landscape)
    const char* width;  // nullptr: the default (28)
    int shapeCode;
    int tileWidth;
    int tileHeight;
};

// Builds a readable name such as "landscapeWidth30" or "defaultWidthDefault". PrintTo uses it, so
// gtest reports a failing parameter by this name instead of dumping the struct's bytes.
std::string CaseName(const TileSizeCase& c) {
    return std::string(c.shape ? c.shape : "default") + "Width" + (c.width ? c.width : "Default");
}
void PrintTo(const TileSizeCase& c, std::ostream* os) {
    *os << CaseName(c);
}

class CliRenderTileSize : public ::testing::TestWithParam<TileSizeCase> {};

// The mosaic is Columns x Rows tiles of the derived size, so its BMP size shows the tile size.
TEST_P(CliRenderTileSize, WidthFollowsTheShapeStepAndHeightIsDerived) {
    const TileSizeCase& c = GetParam();
    TempFolder out;
    std::vector<std::string> extra{"--tiles", "10", "--max-uses", "100"};
    if (c.shape) extra.insert(extra.end(), {"--shape", c.shape});
    if (c.width) extra.insert(extra.end(), {"--tile-width", c.width});
    // The output name ends in .bmp, so BmpSize can read the mosaic's pixel size straight from its
    // header.
    const CliResult result = RunCli(RenderArgs(out.File("m.bmp"), extra));
    ASSERT_EQ(result.status, 0) << Describe(result);
    // The grid comes from the same CalcTileGrid the program uses, for the 160 x 120 input and 10
    // tiles, so only the tile size is checked and not the grid rule.
    const GridSize grid = CalcTileGrid(160, 120, 10, TileShapeFromCode(c.shapeCode));
    // Without this guard a grid of zero columns would make both sides of the next comparison zero
    // and pass.
    ASSERT_GT(grid.Columns, 0);
    EXPECT_EQ(BmpSize(out.File("m.bmp")),
              (PictureSize{c.tileWidth * grid.Columns, c.tileHeight * grid.Rows}));
}

// The width is brought to a step of its shape and the height follows it: landscape 30 becomes 28 x
// 21, 32 stays 32 x 24, and 2 rises to 4 x 3; portrait 31 becomes 30 x 40 and 2 rises to 3 x 4;
// square keeps 7 x 7 and 2 x 2. The codes pair 2 with landscape, 1 with portrait and 0 with
// square.
INSTANTIATE_TEST_SUITE_P(
    Shapes, CliRenderTileSize,
    ::testing::Values(TileSizeCase{nullptr, nullptr, 2, 28, 21}, TileSizeCase{"landscape", "30", 2, 28, 21},
                      TileSizeCase{"landscape", "32", 2, 32, 24}, TileSizeCase{"landscape", "2", 2, 4, 3},
                      TileSizeCase{"portrait", "31", 1, 30, 40}, TileSizeCase{"portrait", "2", 1, 3, 4},
                      TileSizeCase{"square", "7", 0, 7, 7}, TileSizeCase{"square", "2", 0, 2, 2}));

TEST(CliRenderTest, PrintsTheFinalNameAfterTheBmpRule) {
    struct Case {
        std::string given;
        std::string written;
        std::string printed;  // on one line, as list prints names
    };
    // A name whose extension is not .bmp gets .bmp appended, even after another extension; .Bmp in
    // any case is kept as it is. The file keeps the newline, tab and backslash, while standard
    // output escapes them so the name stays on one line.
    for (const Case& c : {Case{"out.gif", "out.gif.bmp", "out.gif.bmp"}, Case{"out", "out.bmp", "out.bmp"},
                          Case{"Out.Bmp", "Out.Bmp", "Out.Bmp"},
                          Case{"two\nlines\t\\", "two\nlines\t\\.bmp", "two\\nlines\\t\\\\.bmp"}}) {
        SCOPED_TRACE(c.given);
        TempFolder out;
        const CliResult result = RunCli(RenderArgs(out.File(c.given), {"--tiles", "10"}));
        ASSERT_EQ(result.status, 0) << Describe(result);
        EXPECT_EQ(result.out, out.File(c.printed) + "\n");
        // Exactly one file may appear: the mosaic under its final name, with no copy under the
        // given one.
        EXPECT_EQ(SnapshotFolder(out.Path()).size(), 1u);
        EXPECT_GT(BmpSize(out.File(c.written)).width, 0);
    }
}

// 12 tiles, 100 cells asked for, 5 uses each: Round(100 / 5) = 20 >= 12, so the job warns and
// says how many of the grid's cells stay white.
TEST(CliRenderTest, TooFewTilesDeclineWithoutYesAndRenderWithIt) {
    testing::TestSession session;
    TempFolder out;
    // 100 cells at 5 uses each, with only 12 tiles in the shared database, triggers the warning
    // about too few tiles.
    const std::vector<std::string> few{"--tiles", "100", "--max-uses", "5"};
    const CliResult declined = RunCli(RenderArgs(out.File("m.bmp"), few));
    // Without --yes the warning is the question and exit status 3 means it was declined: nothing
    // on standard output and no file written.
    EXPECT_EQ(declined.status, 3) << Describe(declined);
    const GridSize grid = CalcTileGrid(160, 120, 100, TileShape::Landscape);
    const int64_t cells = int64_t{grid.Columns} * grid.Rows;
    // Each part of the warning is built from the language file, and the two parts are joined by a
    // blank line. 12 tiles used at most 5 times cover 60 cells, so cells - 60 of the grid's cells
    // stay white.
    std::string warning =
        FormatLanguageWord(session.messages, "Messages", "MoreTilesAsInDatabase", {"11"}) + "\r\n\r\n" +
        FormatLanguageWord(session.messages, "Messages", "MoreTilesCellsLeftWhite",
                           {"12", "5", std::to_string(cells - 12 * 5), std::to_string(cells)});
    // The language file's line breaks are CR LF while the program's error output carries plain LF,
    // so the carriage returns are removed before the search.
    std::erase(warning, '\r');
    EXPECT_NE(declined.err.find(warning), std::string::npos) << declined.err;
    EXPECT_EQ(declined.out, "");
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());

    std::vector<std::string> yes = few;
    yes.push_back("--yes");
    const CliResult accepted = RunCli(RenderArgs(out.File("m.bmp"), yes));
    ASSERT_EQ(accepted.status, 0) << Describe(accepted);
    // With --yes the same warning is still printed to standard error, and the render then goes
    // ahead.
    EXPECT_NE(accepted.err.find(warning), std::string::npos) << accepted.err;
    EXPECT_EQ(accepted.out, out.File("m.bmp") + "\n");
    EXPECT_GT(BmpSize(out.File("m.bmp")).width, 0);
}

// --dry-run prints the render's plan and writes nothing;
// a size the format cannot take is refused with the render's own message.
TEST(CliRenderTest, DryRunPrintsThePlanAndWritesNothing) {
    testing::TestSession session;
    TempFolder out;
    // The grid for 100 tiles on the 160 x 120 input gives the plan's grid and size lines, at the
    // default tile of 28 x 21 pixels.
    const GridSize grid = CalcTileGrid(160, 120, 100, TileShape::Landscape);
    const int64_t cells = int64_t{grid.Columns} * grid.Rows;
    const CliResult planned =
        RunCli(RenderArgs(out.File("m.jpg"), {"--tiles", "100", "--max-uses", "5", "--dry-run"}));
    ASSERT_EQ(planned.status, 0) << Describe(planned);
    const std::string size = std::to_string(28 * grid.Columns) + " x " + std::to_string(21 * grid.Rows);
    // Each expected line is searched anywhere in the output with its newline, so the order of the
    // plan's lines is not checked.
    for (const std::string& line :
         {"mosaic: " + out.File("m.jpg"), std::string("format: JPEG, at most 65500 pixels a side"),
          "grid: " + std::to_string(grid.Columns) + " x " + std::to_string(grid.Rows) + " cells",
          std::string("tile: 28 x 21 pixels"), "size: " + size + " pixels",
          std::string("tiles: 12 in the databases")}) {
        EXPECT_NE(planned.out.find(line + "\n"), std::string::npos) << line << "\n" << planned.out;
    }
    // The question the render would ask about the tile supply, on one line.
    EXPECT_NE(
        planned.out.find(
            "question: " +
            FormatLanguageWord(session.messages, "Messages", "MoreTilesAsInDatabase", {"11"}).substr(0, 20)),
        std::string::npos)
        << planned.out;
    // The number of cells left white, as in the warning, must appear somewhere in the plan.
    EXPECT_NE(planned.out.find(std::to_string(cells - 12 * 5)), std::string::npos) << planned.out;
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());

    // 3 x 3 tiles 24,000 pixels wide make a JPEG past its 65500 pixels a side.
    const CliResult refused =
        RunCli(RenderArgs(out.File("big.jpg"), {"--tiles", "10", "--tile-width", "24000", "--dry-run"}));
    EXPECT_EQ(refused.status, 1) << Describe(refused);
    EXPECT_EQ(refused.out, "");
    EXPECT_NE(refused.err.find("65500"), std::string::npos) << refused.err;
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());
}

TEST(CliRenderTest, SourcesTableHasOneTileSourcePerCellFromEveryDatabase) {
    const RenderSetup& setup = SharedRenderSetup();
    TempFolder work;
    // A second database of the same pictures under another name: both are used, in the order given.
    std::filesystem::copy_file(setup.databases + "/tiles.idx", work.File("copy.idx"));
    std::filesystem::copy_file(setup.databases + "/tiles.dat", work.File("copy.dat"));
    std::filesystem::copy_file(setup.databases + "/tiles.idx", work.File("tiles.idx"));
    std::filesystem::copy_file(setup.databases + "/tiles.dat", work.File("tiles.dat"));
    // 20 tiles asked for, one use each: 24 tiles suffice without a warning, 12 would not.
    const CliResult result = RunCli({"render", "--databases", work.Path(), "--use", "tiles", "--use", "copy",
                                     "--input", setup.input, "--output", work.File("m.bmp"), "--tiles", "20",
                                     "--max-uses", "1", "--sources-table", "--quiet"});
    ASSERT_EQ(result.status, 0) << Describe(result);

    const GridSize grid = CalcTileGrid(160, 120, 20, TileShape::Landscape);
    // More cells than the 24 tiles can fill at one use each, so some cells must stay empty and
    // appear as empty fields.
    ASSERT_GT(grid.Columns * grid.Rows, 24);
    const std::string csv = ReadFileText(work.File("m.bmp.source.csv"));
    const std::set<std::string> sources(setup.tileSources.begin(), setup.tileSources.end());
    std::vector<std::string> lines = SplitLines(csv);
    // The table holds one line per grid row, each ending in CR LF. SplitLines leaves the CR, which
    // is checked and removed.
    ASSERT_EQ(static_cast<int>(lines.size()), grid.Rows) << csv;
    std::map<std::string, int> uses;
    for (std::string& line : lines) {
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.back(), '\r');
        line.pop_back();
        int fields = 0;
        // Each field runs from start to the next ';', and for the last field to the end of the
        // line, because find returns npos and substr then takes the rest. The break comes before
        // start would move on from npos, which would wrap round to 0.
        for (std::size_t start = 0;; start = line.find(';', start) + 1) {
            ++fields;
            const std::string field = line.substr(start, line.find(';', start) - start);
            // An empty field marks a cell without a tile; any other field must be one of the
            // shared setup's tile sources.
            EXPECT_TRUE(field.empty() || sources.count(field)) << field;
            ++uses[field];
            if (line.find(';', start) == std::string::npos) break;
        }
        EXPECT_EQ(fields, grid.Columns);
    }
    // Each of the 24 tiles (12 pictures in two databases) fills one cell; the rest stay empty.
    EXPECT_EQ(uses[""], grid.Columns * grid.Rows - 24);
    // With --max-uses 1 each tile fills at most one cell, and each source is in both databases, so
    // every source is counted exactly twice.
    for (const std::string& source : setup.tileSources) EXPECT_EQ(uses[source], 2) << source;
}

// "--output photo.bmp" over "--input photo.bmp" (or a link to it) would have overwritten the
// photograph with exit status 0.
TEST(CliRenderTest, RefusesToWriteTheMosaicOverItsPicture) {
    testing::TestSession session;
    TempFolder work;
    const std::string photo = work.File("photo.bmp");
    WritePicture(photo, ShadedPicture(160, 120, 200, 80, 40));
    // A symbolic link to the photo checks that the output is compared after links are resolved,
    // not only by its name.
    ASSERT_EQ(::symlink(photo.c_str(), work.File("link.bmp").c_str()), 0);
    const auto before = SnapshotFolder(work.Path());
    struct Case {
        std::string given, final;
    };
    // "photo" without an extension becomes photo.bmp under the BMP rule, which is the photo
    // itself. For the link the message names the link as the final output and the photo as the
    // picture.
    for (const Case& c : {Case{photo, photo}, Case{work.File("photo"), photo},
                          Case{work.File("link.bmp"), work.File("link.bmp")}}) {
        SCOPED_TRACE(c.given);
        std::vector<std::string> args = RenderArgs(c.given, {"--tiles", "10"});
        // The value after "--input" is replaced with the photo, so the given output points at the
        // picture being read.
        args[static_cast<std::size_t>(std::find(args.begin(), args.end(), "--input") - args.begin()) + 1] =
            photo;
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 1) << Describe(result);
        std::string word =
            FormatLanguageWord(session.messages, "Messages", "OutputIsPicture", {c.final, photo});
        std::erase(word, '\r');
        EXPECT_NE(result.err.find(word), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // The folder must be exactly as before: the photo was not overwritten and nothing new
        // appeared.
        EXPECT_EQ(SnapshotFolder(work.Path()), before);
    }
}

// "--report" named after the picture, the mosaic, its table or a file of a database used (or a
// link to one) would have replaced it after the work; a report that cannot be written would have
// failed after it.
TEST(CliRenderTest, RefusesAReportOverItsFilesOrWhereItCannotBeWritten) {
    testing::TestSession session;
    TempFolder work;
    const std::string photo = work.File("photo.bmp"), mosaic = work.File("m.bmp");
    WritePicture(photo, ShadedPicture(160, 120, 200, 80, 40));
    // A copy of the shared database, so that a report written over it harms no other test.
    const std::string db = work.File("db");
    std::filesystem::copy(SharedRenderSetup().databases, db);
    const std::string index = db + "/tiles.idx", data = db + "/tiles.dat";
    // The .json link points at the photo, so a report over it would reach the photo through the
    // link.
    ASSERT_EQ(::symlink(photo.c_str(), work.File("link.json").c_str()), 0);
    ASSERT_TRUE(std::filesystem::create_directory(work.File("sub")));
    const auto before = SnapshotFolder(work.Path());
    struct Case {
        std::string report;
        const char* key;
        std::vector<std::string> values;  // of the message; the system's reason is not compared
    };
    // Each case gives the report path and the message key, with its values: the name given and the
    // file it resolves to. "sub/../m.bmp" resolves to the mosaic, and /proc/like.json cannot be
    // created.
    const Case cases[] = {
        {photo, "ReportOverwritesFile", {photo, photo}},
        {work.File("link.json"), "ReportOverwritesFile", {work.File("link.json"), photo}},
        {mosaic, "ReportOverwritesFile", {mosaic, mosaic}},  // the mosaic does not exist yet
        {work.File("sub/../m.bmp"), "ReportOverwritesFile", {work.File("sub/../m.bmp"), mosaic}},
        {mosaic + ".source.csv", "ReportOverwritesFile", {mosaic + ".source.csv", mosaic + ".source.csv"}},
        {index, "ReportOverwritesFile", {index, index}},
        {data, "ReportOverwritesFile", {data, data}},
        {"/proc/like.json", "CanNotWriteReport", {"/proc/like.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        std::vector<std::string> args =
            RenderArgs(work.File("m"), {"--tiles", "10", "--sources-table", "--report", c.report});
        args[static_cast<std::size_t>(std::find(args.begin(), args.end(), "--input") - args.begin()) + 1] =
            photo;
        // The value after "--databases" is replaced with the copy, so a report over tiles.idx or
        // tiles.dat would hit only this copy.
        args[static_cast<std::size_t>(std::find(args.begin(), args.end(), "--databases") - args.begin()) +
             1] = db;
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 1) << Describe(result);
        std::vector<std::string> values = c.values;
        // CanNotWriteReport takes the system's reason as its second value. An empty one lets the
        // message be formatted, leaving "()" where the reason goes, and the text is cut there.
        if (values.size() == 1) values.push_back("");
        std::string word = FormatLanguageWord(session.messages, "Messages", c.key, values);
        std::erase(word, '\r');
        // Up to the system's reason, which is the last value.
        if (c.values.size() == 1) word = word.substr(0, word.find("()"));
        EXPECT_NE(result.err.find(word), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
        // Every refusal comes before any work, so neither the mosaic nor its table is written.
        EXPECT_EQ(SnapshotFolder(work.Path()), before);
    }
}

TEST(CliRenderTest, SameSeedGivesTheSameMosaic) {
    TempFolder out;
    // Both runs take the same arguments and differ only in the output name, so equal bytes show
    // that the mosaic does not vary from run to run.
    ASSERT_EQ(RunCli(RenderArgs(out.File("a.bmp"), {"--tiles", "40", "--max-uses", "4"})).status, 0);
    ASSERT_EQ(RunCli(RenderArgs(out.File("b.bmp"), {"--tiles", "40", "--max-uses", "4"})).status, 0);
    EXPECT_EQ(ReadFileText(out.File("a.bmp")), ReadFileText(out.File("b.bmp")));
}

// Every format by its extension, with the print resolution, faded back in its own format; a
// JPEG's lossless copy goes into the cache folder, nothing else beside the mosaic.
TEST(CliRenderTest, WritesAndFadesEveryFormatByItsExtension) {
    TempFolder cache;
    ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    struct Case {
        const char* name;
        std::string magic;
    };
    // Extensions are matched in any case and are checked by each format's leading bytes: the PNG
    // signature, little-endian TIFF "II*", the JPEG start marker and "BM".
    const Case cases[] = {{"m.PNG", "\x89PNG"},
                          {"m.tif", "II*"},
                          {"m.tiff", "II*"},
                          {"m.jpeg", "\xFF\xD8\xFF"},
                          {"m.bmp", "BM"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder out;
        const CliResult rendered = RunCli(RenderArgs(out.File(c.name), {"--tiles", "10", "--dpi", "300"}));
        ASSERT_EQ(rendered.status, 0) << Describe(rendered);
        EXPECT_EQ(rendered.out, out.File(c.name) + "\n");
        EXPECT_EQ(ReadFileText(out.File(c.name)).substr(0, c.magic.size()), c.magic);
        const CliResult faded = RunCli({"blend", "--input", SharedRenderSetup().input, "--mosaic",
                                        out.File(c.name), "--tiles", "10", "--factor", "40"});
        ASSERT_EQ(faded.status, 0) << Describe(faded);
        // After the cross-fade the file still begins with the same bytes, so the blend saved it
        // back in its own format.
        EXPECT_EQ(ReadFileText(out.File(c.name)).substr(0, c.magic.size()), c.magic);
        // One file only: neither the render nor the blend leaves anything beside the mosaic in its
        // folder.
        EXPECT_EQ(SnapshotFolder(out.Path()).size(), 1u);
    }
    // The cache folder must not be empty after the loop, which shows that the JPEG case wrote its
    // lossless copy there.
    EXPECT_FALSE(SnapshotFolder(cache.Path()).empty()) << "no lossless copy of the JPEG";
    ::unsetenv("XDG_CACHE_HOME");
}

// A zoomable mosaic is opened through its page, so the page's name comes last.
TEST(CliRenderTest, ZoomableMosaicNamesItsPageLast) {
    TempFolder out;
    const CliResult rendered = RunCli(RenderArgs(out.File("m.DZI"), {"--tiles", "10"}));
    ASSERT_EQ(rendered.status, 0) << Describe(rendered);
    // Standard output names the DZI first and the m.html page last; the tiles go into the m_files
    // folder beside them.
    EXPECT_EQ(rendered.out, out.File("m.DZI") + "\n" + out.File("m.html") + "\n");
    EXPECT_TRUE(FileExists(out.File("m.html")));
    EXPECT_TRUE(FolderExists(out.File("m_files")));
}

TEST(CliRenderTest, PrintWidthChoosesTheTileWidthAndRefusesWhatCannotBe) {
    TempFolder out;
    // 10 tiles of the 160 x 120 picture are 4 columns; 10 cm at 100 dpi are 393 pixels: 98 a column, cut
    // to 96.
    const CliResult printed =
        RunCli(RenderArgs(out.File("p.bmp"), {"--tiles", "10", "--dpi", "100", "--print-width", "10cm"}));
    ASSERT_EQ(printed.status, 0) << Describe(printed);
    // The mosaic's width shows the tile width that was chosen: 4 columns of 96 pixels.
    EXPECT_EQ(BmpSize(out.File("p.bmp")).width, 4 * 96);
    struct Case {
        std::vector<std::string> extra;
        int status;
        const char* says;
    };
    // Each case gives the extra options, the exit status and a part of the error text. Status 2 is
    // a usage error, and status 1 is a request that parses but cannot be met: 1 mm at 100 dpi is
    // under 4 pixels for 4 columns.
    const Case cases[] = {
        {{"--print-width", "10cm"}, 2, "--print-width needs --dpi"},
        {{"--print-width", "10 furlongs", "--dpi", "100"}, 2, "--print-width must be a length"},
        {{"--print-width", "10cm", "--dpi", "100", "--tile-width", "8"}, 2, "cannot both be given"},
        {{"--print-width", "1mm", "--dpi", "100"}, 1, "even the smallest tile is too wide"},
        {{"--dpi", "0"}, 2, "--dpi"},
        {{"--quality", "101"}, 2, "--quality"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> extra = {"--tiles", "10"};
        extra.insert(extra.end(), c.extra.begin(), c.extra.end());
        TempFolder refused;
        const CliResult result = RunCli(RenderArgs(refused.File("r.bmp"), extra));
        EXPECT_EQ(result.status, c.status) << Describe(result);
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
        // Each case gets a fresh folder, which must stay empty after the refusal.
        EXPECT_TRUE(SnapshotFolder(refused.Path()).empty());
    }
}

// The value of a number key of the report (-1 for null).
double ReportNumber(const std::string& json, const std::string& key) {
    // Searches for the key's quoted name followed by a colon and a space. Adding the key's length
    // and 4 skips the two quotes, the colon and the space. For "cells": 48, the rest starts "48,"
    // and stod reads 48.
    const std::size_t at = json.find("\"" + key + "\": ");
    EXPECT_NE(at, std::string::npos) << key << " in " << json;
    // -2 is kept apart from -1, which stands for null, after the failed expectation above has been
    // recorded.
    if (at == std::string::npos) return -2;
    const std::string rest = json.substr(at + key.size() + 4);
    // rfind("null", 0) == 0 checks whether the rest begins with null. stod reads only the leading
    // number and ignores the comma or brace after it.
    return rest.rfind("null", 0) == 0 ? -1 : std::stod(rest);
}

TEST(CliRenderTest, LikenessControlsOffGiveTodaysMosaicAndTheReportItsFigures) {
    TempFolder out;
    const std::vector<std::string> base{"--tiles", "40", "--max-uses", "4"};
    ASSERT_EQ(RunCli(RenderArgs(out.File("today.bmp"), base)).status, 0);
    std::vector<std::string> off = base;
    off.insert(off.end(), {"--min-distance", "0", "--assignment", "random", "--color-correction", "0",
                           "--report", out.File("today.json")});
    const CliResult result = RunCli(RenderArgs(out.File("off.bmp"), off));
    ASSERT_EQ(result.status, 0) << Describe(result);
    // Equal bytes show that a minimum distance of 0, random assignment and no colour correction
    // give the same mosaic as no likeness options at all.
    EXPECT_EQ(ReadFileText(out.File("today.bmp")), ReadFileText(out.File("off.bmp")));
    const std::string json = ReadFileText(out.File("today.json"));
    const GridSize grid = CalcTileGrid(160, 120, 40, TileShape::Landscape);
    EXPECT_EQ(ReportNumber(json, "cells"), grid.Columns * grid.Rows);
    EXPECT_EQ(ReportNumber(json, "cells_without_tile"), 0);
    EXPECT_LE(ReportNumber(json, "highest_use"), 4);
    EXPECT_GT(ReportNumber(json, "psnr_db"), 0);
    // The mean distance cannot exceed the 90th percentile, and that cannot exceed the maximum.
    EXPECT_LE(ReportNumber(json, "cell_distance_mean"), ReportNumber(json, "cell_distance_p90"));
    EXPECT_LE(ReportNumber(json, "cell_distance_p90"), ReportNumber(json, "cell_distance_max"));

    // Every control on: the distance holds, every tile is used, and the colours move closer.
    const CliResult likeness = RunCli(RenderArgs(
        out.File("like.bmp"),
        {"--tiles", "40", "--max-uses", "100", "--min-distance", "1", "--assignment", "optimal", "--min-uses",
         "1", "--color-correction", "50", "--report", out.File("like.json"), "--yes"}));
    ASSERT_EQ(likeness.status, 0) << Describe(likeness);
    const std::string liked = ReadFileText(out.File("like.json"));
    // With --min-uses 1 each of the 12 tiles in the database must appear at least once.
    EXPECT_EQ(ReportNumber(liked, "distinct_tiles"), 12);
    const double repeat = ReportNumber(liked, "closest_repeat");
    // closest_repeat is null (-1) when no tile repeats; otherwise the closest repeat must lie
    // beyond the minimum distance of 1.
    EXPECT_TRUE(repeat == -1 || repeat > 1) << liked;
}

// The first render by detail measures the tiles and keeps the figures beside the database; the
// next reads them and makes the same mosaic.
TEST(CliRenderTest, MatchingByDetailMeasuresTheTilesOnceAndTheReportSaysSo) {
    TempFolder work;
    const std::string db = work.File("db");
    // The database is copied because matching by detail writes tiles.detail beside it.
    std::filesystem::copy(SharedRenderSetup().databases, db);
    auto render = [&](const std::string& name, const std::string& match,
                      const std::string& assignment = "random") {
        std::vector<std::string> args =
            RenderArgs(work.File(name + ".bmp"),
                       {"--tiles", "40", "--max-uses", "4", "--min-distance", "1", "--match", match,
                        "--assignment", assignment, "--report", work.File(name + ".json"), "--yes"});
        args[static_cast<std::size_t>(std::find(args.begin(), args.end(), "--databases") - args.begin()) +
             1] = db;
        return RunCli(args);
    };
    const CliResult first = render("first", "detail");
    ASSERT_EQ(first.status, 0) << Describe(first);
    const std::string details = ReadFileText(db + "/tiles.detail");
    EXPECT_FALSE(details.empty());
    const CliResult again = render("again", "detail");
    ASSERT_EQ(again.status, 0) << Describe(again);
    // The second render must read the figures and not write them again, so the file stays byte for
    // byte the same and the mosaic is the same.
    EXPECT_EQ(ReadFileText(db + "/tiles.detail"), details);
    EXPECT_EQ(ReadFileText(work.File("first.bmp")), ReadFileText(work.File("again.bmp")));
    // The report names the matching used: "detail" here, and "signature" for the render below.
    EXPECT_NE(ReadFileText(work.File("first.json")).find("\"matching\": \"detail\""), std::string::npos);
    ASSERT_EQ(render("signature", "signature").status, 0);
    EXPECT_NE(ReadFileText(work.File("signature.json")).find("\"matching\": \"signature\""),
              std::string::npos);
    // With the best assignment too.
    const CliResult best = render("best", "detail", "optimal");
    ASSERT_EQ(best.status, 0) << Describe(best);
    const std::string report = ReadFileText(work.File("best.json"));
    EXPECT_NE(report.find("\"matching\": \"detail\""), std::string::npos);
    // Optimal assignment with matching by detail still keeps each tile within 4 uses and fills
    // every cell.
    EXPECT_LE(ReportNumber(report, "highest_use"), 4);
    EXPECT_EQ(ReportNumber(report, "cells_without_tile"), 0);
}

TEST(CliRenderTest, LikenessOptionsThatMakeNoSenseAreUsageErrors) {
    TempFolder out;
    // Each option has a value it does not accept: an unknown assignment or match, a correction
    // past 100, a negative distance, and --min-uses without the assignment it needs.
    const std::vector<std::vector<std::string>> wrong = {{"--assignment", "best"},
                                                         {"--min-uses", "1"},
                                                         {"--color-correction", "101"},
                                                         {"--min-distance", "-1"},
                                                         {"--match", "colour"}};
    for (const auto& extra : wrong) {
        const CliResult result = RunCli(RenderArgs(out.File("m.bmp"), extra));
        EXPECT_EQ(result.status, 2) << extra[0] << " " << Describe(result);
    }
    // The folder is checked once, after all the refusals, and must still hold no file.
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());
}

}  // namespace
}  // namespace pixadra::testing
