// Refused command lines: the exit status, a message naming what failed, and no file written.
#include <gtest/gtest.h>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "imaging/BmpWriter.h"

namespace pixadra::testing {
namespace {

// One refused command line, the exit status it must end with, and a text its standard error must
// contain.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // "@" stands for the shared setup's folder, "$" for a fresh one
    int status;
    const char* mentions;  // a text the message must contain
};

// googletest uses this to print a parameter, so a failing case shows its name rather than the raw
// bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) {
    *os << c.name;
}

// Only the first character is tested and replaced: "@in.jpg" becomes the shared folder's path
// followed directly by "in.jpg". Any other argument is copied unchanged.
std::vector<std::string> Expand(const std::vector<std::string>& args, const std::string& shared,
                                const std::string& fresh) {
    std::vector<std::string> out;
    for (std::string arg : args) {
        if (!arg.empty() && arg[0] == '@') arg = shared + arg.substr(1);
        if (!arg.empty() && arg[0] == '$') arg = fresh + arg.substr(1);
        out.push_back(arg);
    }
    return out;
}

// Every required render option is here, so each case differs from a valid line in one point only.
// The output lands in the fresh folder, where the test can check that nothing was written.
const std::vector<std::string> kRender{"render",  "--databases", "@db",      "--use", "tiles",
                                       "--input", "@in.jpg",     "--output", "$m.bmp"};

// Appends, so an option already in kRender ends up given twice, with the extra value last.
std::vector<std::string> Render(std::vector<std::string> extra) {
    std::vector<std::string> args = kRender;
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Replaces the value after each occurrence of the option and keeps the rest valid. An option
// absent from kRender leaves the line unchanged.
std::vector<std::string> RenderWith(const std::string& option, const std::string& value) {
    std::vector<std::string> args = kRender;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == option) args[i + 1] = value;
    }
    return args;
}

class CliErrorStatus : public ::testing::TestWithParam<ErrorCase> {};

// Every case must leave standard output empty, the fresh folder empty and the shared setup as it
// was. Cases ending with status 2 must also point to the help with "Try 'pixadra-cli".
TEST_P(CliErrorStatus, RefusesWithTheStatusAndWritesNothing) {
    const ErrorCase& c = GetParam();
    // Called before the snapshot, so building the setup during the first case is not taken for a
    // change.
    const RenderSetup& setup = SharedRenderSetup();
    // A new folder per case: "$nowhere" and "$none" name paths inside it that are never created.
    TempFolder fresh;
    const auto sharedBefore = SnapshotFolder(setup.root);
    const CliResult result = RunCli(Expand(c.args, setup.root, fresh.Path()));
    EXPECT_EQ(result.status, c.status) << Describe(result);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find(c.mentions), std::string::npos) << result.err;
    if (c.status == 2) {
        EXPECT_NE(result.err.find("Try 'pixadra-cli"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(SnapshotFolder(fresh.Path()).empty());
    EXPECT_EQ(SnapshotFolder(setup.root), sharedBefore);
}

// Status 1 marks a failure met while running, such as a missing or unreadable file. Status 2 marks
// a refused command line. The last argument turns each case's name into the test's suffix, so
// names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorStatus,
    ::testing::Values(
        ErrorCase{"AddMissingFolder",
                  {"add", "--databases", "$db", "--name", "n", "--from", "$nowhere"},
                  1,
                  "nowhere"},
        // The system's reason why the database folder cannot be made.
        ErrorCase{"AddDatabaseFolderUnderAFile",
                  {"add", "--databases", "@in.jpg/db", "--name", "n", "--from", "@pictures"},
                  1,
                  "in.jpg/db\": Not a directory"},
        ErrorCase{
            "AddEmptyName", {"add", "--databases", "$db", "--name", "<*>", "--from", "@pictures"}, 2, "<*>"},
        ErrorCase{"AddResolutionTooLow",
                  {"add", "--databases", "$db", "--name", "n", "--from", "@pictures", "--resolution", "49"},
                  2,
                  "--resolution"},
        // A picture that does not load is refused with the reader's or the system's reason.
        ErrorCase{"RenderUnreadablePicture", RenderWith("--input", "@bad.jpg"), 1,
                  "bad.jpg\": Not a JPEG file"},
        ErrorCase{"RenderMissingPicture", RenderWith("--input", "@missing.png"), 1,
                  "missing.png\": No such file or directory"},
        ErrorCase{"RenderPictureIsAFolder", RenderWith("--input", "@pictures"), 1,
                  "pictures\": Is a directory"},
        ErrorCase{"RenderMissingDatabase", RenderWith("--use", "nope"), 1, "nope"},
        ErrorCase{"RenderSecondDatabaseMissing", Render({"--use", "other"}), 1, "other"},
        ErrorCase{"RenderMissingDatabaseFolder", RenderWith("--databases", "$none"), 1, "none"},
        ErrorCase{"RenderOutputFolderMissing", RenderWith("--output", "$sub/m.bmp"), 1, "sub"},
        ErrorCase{"RenderTooFewTiles", Render({"--tiles", "5"}), 2, "--tiles"},
        ErrorCase{"RenderTooManyTiles", Render({"--tiles", "100000001"}), 2, "--tiles"},
        ErrorCase{"RenderTilesNotANumber", Render({"--tiles", "12x"}), 2, "12x"},
        // The job itself refuses: no cell of the grid would be big enough.
        ErrorCase{"RenderMoreTilesThanPixels", Render({"--tiles", "100000000"}), 1, "nothing was rendered"},
        ErrorCase{"RenderRoundShape", Render({"--shape", "round"}), 2, "round"},
        ErrorCase{"RenderNoUseLimit", Render({"--max-uses", "0"}), 2, "--max-uses"},
        ErrorCase{"RenderWithoutDatabase",
                  {"render", "--databases", "@db", "--input", "@in.jpg", "--output", "$m.bmp"},
                  2,
                  "--use"},
        ErrorCase{"RenderUnknownOption", Render({"--colour", "red"}), 2, "--colour"},
        ErrorCase{"RenderMaxPixelsBelowATile", Render({"--max-pixels", "1999999"}), 2, "--max-pixels"},
        ErrorCase{
            "AddMaxPixelsAboveTheLargestBitmap",
            {"add", "--databases", "$db", "--name", "n", "--from", "@pictures", "--max-pixels", "715827883"},
            2,
            "--max-pixels"},
        ErrorCase{"ListMissingDatabase", {"list", "--databases", "@db", "nope"}, 1, "nope"},
        ErrorCase{"ListMissingFolder", {"list", "--databases", "$none"}, 1, "none"},
        ErrorCase{"BlendFactorTooHigh",
                  {"blend", "--input", "@in.jpg", "--mosaic", "$m.bmp", "--tiles", "10", "--factor", "101"},
                  2,
                  "--factor"},
        ErrorCase{"UnknownCommand", {"paint"}, 2, "paint"}, ErrorCase{"NoCommand", {}, 2, "no command"}),
    [](const ::testing::TestParamInfo<ErrorCase>& test) { return std::string(test.param.name); });

// A picture refused for its size says so with the figures and the option that raises the limit;
// raised, the same file is refused for what it is: a header over almost no data.
TEST(CliPictureCeilingTest, ATooLargePictureIsNamedWithItsSizeAndTheLimit) {
    // Skips rather than fails where the data folder is absent.
    if (!HasTestData()) GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    const std::string bomb = TestDataPath("crashers/progressive-claims-35656x18959.jpg");
    TempFolder fresh;
    const std::vector<std::string> args = {"render", "--databases", SharedRenderSetup().databases,
                                           "--use",  "tiles",       "--input",
                                           bomb,     "--output",    fresh.File("m.bmp")};
    const CliResult refused = RunCli(args);
    // The claimed 35656 x 18959 is 676,002,104 pixels, above the default 200,000,000. The whole
    // message is compared, figures and rounding included.
    EXPECT_EQ(refused.status, 1) << Describe(refused);
    EXPECT_EQ(refused.err,
              "pixadra-cli: The picture \"" + bomb +
                  "\" is too large: it claims 35656 x 18959 pixels (676 megapixels), more than "
                  "the limit of 200000000 pixels (200 megapixels); --max-pixels raises the limit\n");

    std::vector<std::string> raised = args;
    // The raised limit lets the claimed size pass, so the decoder gets as far as the data and
    // fails on how little of it there is.
    raised.insert(raised.end(), {"--max-pixels", "715827882"});
    const CliResult damaged = RunCli(raised);
    EXPECT_EQ(damaged.status, 1) << Describe(damaged);
    EXPECT_THAT(damaged.err, AllOf(StartsWith("pixadra-cli: \"" + bomb + "\": "),
                                   HasSubstr("bytes of JPEG data cannot hold 35656 x 18959 pixels")));
    // Neither run may have created the output or anything else in the fresh folder.
    EXPECT_TRUE(SnapshotFolder(fresh.Path()).empty());

    // blend reads the picture too; the mosaic stays as it was.
    const std::string mosaic = fresh.File("mosaic.bmp");
    // A blank 40 x 30 mosaic gives blend something to read. Comparing snapshots then shows that
    // the failed blend rewrote nothing.
    SaveBitmapAsBmp(Bitmap(40, 30), mosaic);
    const auto before = SnapshotFolder(fresh.Path());
    const CliResult blend =
        RunCli({"blend", "--input", bomb, "--mosaic", mosaic, "--tiles", "10", "--factor", "50", "--quiet"});
    EXPECT_EQ(blend.status, 1) << Describe(blend);
    EXPECT_NE(blend.err.find("is too large: it claims 35656 x 18959 pixels"), std::string::npos) << blend.err;
    EXPECT_NE(blend.err.find("--max-pixels raises the limit"), std::string::npos) << blend.err;
    EXPECT_EQ(SnapshotFolder(fresh.Path()), before);
}

TEST(CliHelpTest, ToolAndEveryCommandHaveHelpAndTheVersionIsPrinted) {
    const CliResult tool = RunCli({"--help"});
    EXPECT_EQ(tool.status, 0);
    for (const char* command : {"add", "render", "blend", "list"}) {
        SCOPED_TRACE(command);
        // The tool's help lists each command on a line indented by two spaces and followed by a
        // space.
        EXPECT_NE(tool.out.find(std::string("\n  ") + command + " "), std::string::npos) << tool.out;
        const CliResult help = RunCli({command, "--help"});
        EXPECT_EQ(help.status, 0);
        // rfind from position 0 is a prefix test: each command's help starts with its usage line.
        EXPECT_EQ(help.out.rfind(std::string("Usage: pixadra-cli ") + command + " ", 0), 0u) << help.out;
        // "help X" must print exactly what "X --help" prints.
        EXPECT_EQ(RunCli({"help", command}).out, help.out);
    }
    const CliResult version = RunCli({"--version"});
    EXPECT_EQ(version.status, 0);
    // Compared whole, trailing newline included.
    EXPECT_EQ(version.out, "pixadra-cli 4.1.0\n");
}

}  // namespace
}  // namespace pixadra::testing
