// blend through the built executable.
#include <gtest/gtest.h>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "engine/matching/TileGrid.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Language.h"

namespace pixadra::testing {
namespace {

// A portrait mosaic: its grid crops the input picture differently from the landscape default,
// so a lost --shape shows in the factor-100 result.
std::string RenderPortraitMosaic(const TempFolder& out) {
    const CliResult rendered = RunCli(RenderArgs(
        out.File("m.bmp"), {"--tiles", "10", "--shape", "portrait", "--tile-width", "9", "--max-uses", "3"}));
    EXPECT_EQ(rendered.status, 0) << Describe(rendered);
    return out.File("m.bmp");
}

Bitmap Load(const std::string& path) {
    Bitmap picture;
    EXPECT_TRUE(LoadPicture(path, picture, kDefaultPictureCeiling)) << path;
    return picture;
}

TEST(CliBlendTest, FactorZeroKeepsTheMosaicAndHundredGivesTheResampledPicture) {
    TempFolder out;
    const std::string mosaic = RenderPortraitMosaic(out);
    const Bitmap rendered = Load(mosaic);
    ASSERT_FALSE(rendered.Empty());
    const std::vector<std::string> common{
        "blend",    "--input", SharedRenderSetup().input, "--mosaic", mosaic, "--tiles", "10", "--shape",
        "portrait", "--factor"};

    std::vector<std::string> zero = common;
    zero.push_back("0");
    const CliResult kept = RunCli(zero);
    ASSERT_EQ(kept.status, 0) << Describe(kept);
    EXPECT_EQ(Load(mosaic), rendered);

    // The input picture cut to the cells' area and resampled to the mosaic's size.
    Bitmap expected = Load(SharedRenderSetup().input);
    const GridSize grid = CalcTileGrid(expected.Width(), expected.Height(), 10, TileShape::Portrait);
    Bitmap cropped(expected.Width() / grid.Columns * grid.Columns, expected.Height() / grid.Rows * grid.Rows);
    for (int y = 0; y < cropped.Height(); ++y) {
        std::copy(expected.Row(y), expected.Row(y) + cropped.Stride(), cropped.Row(y));
    }
    ASSERT_TRUE(ResampleTo(cropped, rendered.Width(), rendered.Height()));

    std::vector<std::string> hundred = common;
    hundred.push_back("100");
    const CliResult replaced = RunCli(hundred);
    ASSERT_EQ(replaced.status, 0) << Describe(replaced);
    EXPECT_EQ(replaced.out, "");
    EXPECT_EQ(Load(mosaic), cropped);
    EXPECT_EQ(SnapshotFolder(out.Path()).size(), 1u);  // saved over the mosaic, nothing beside it
}

TEST(CliBlendTest, MissingMosaicReportsCanNotBlendAndWritesNothing) {
    testing::TestSession session;
    TempFolder out;
    const CliResult result = RunCli({"blend", "--input", SharedRenderSetup().input, "--mosaic",
                                     out.File("gone.bmp"), "--tiles", "10", "--factor", "50"});
    EXPECT_EQ(result.status, 1) << Describe(result);
    std::string word = GetLanguageWord(session.messages, "Messages", "CanNotBlend");
    std::erase(word, '\r');
    EXPECT_NE(result.err.find(word), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(out.File("gone.bmp")), std::string::npos) << result.err;
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());
}

// What blend refuses says why, and changes nothing: a mosaic file that holds a JPEG (blend would
// have written BMP bytes under its .jpg name), and a tile count or shape the mosaic was not
// rendered with (which cross-faded a misplaced picture, or said only "CanNotBlend").
TEST(CliBlendTest, RefusalsSayWhyAndWriteNothing) {
    testing::TestSession session;
    TempFolder out;
    const std::string mosaic = RenderPortraitMosaic(out);
    const PictureSize size = BmpSize(mosaic);
    // A GIF is no mosaic: render writes BMP, PNG, TIFF and JPEG (a JPEG photo would be refused
    // by its size instead).
    WriteFile(out.File("p.gif"), "GIF89a");
    const Bitmap input = Load(SharedRenderSetup().input);
    const GridSize grid = CalcTileGrid(input.Width(), input.Height(), 30, TileShape::Portrait);
    struct Case {
        std::string mosaic, tiles, key;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {out.File("p.gif"), "10", "NotAMosaic", {out.File("p.gif")}},
        {mosaic,
         "30",
         "MosaicDoesNotMatchTiles",
         {mosaic, std::to_string(size.width), std::to_string(size.height), "30", std::to_string(grid.Columns),
          std::to_string(grid.Rows)}},
    };
    const auto before = SnapshotFolder(out.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const CliResult result = RunCli({"blend", "--input", SharedRenderSetup().input, "--mosaic", c.mosaic,
                                         "--tiles", c.tiles, "--shape", "portrait", "--factor", "50"});
        EXPECT_EQ(result.status, 1) << Describe(result);
        std::string word = FormatLanguageWord(session.messages, "Messages", c.key, c.args);
        std::erase(word, '\r');
        EXPECT_NE(result.err.find(word), std::string::npos) << result.err;
        EXPECT_TRUE(SnapshotFolder(out.Path()) == before) << "a file changed";
    }
}

}  // namespace
}  // namespace pixadra::testing
