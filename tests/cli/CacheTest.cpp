// render's cache of scaled tiles through the built executable: the mosaic byte for byte that of
// a render without it, cold, warm and with two renders filling it at once; --no-cache leaves it
// alone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"

namespace pixadra::testing {
namespace {

// Points the cache at a fresh folder for one test.
class CliCacheTest : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1); }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }
    std::vector<std::string> Args(const std::string& name, std::vector<std::string> extra = {}) {
        extra.insert(extra.end(), {"--tiles", "40", "--max-uses", "4"});
        return RenderArgs(out.File(name), extra);
    }
    TempFolder cache, out;
};

TEST_F(CliCacheTest, MosaicsAreThoseOfARenderWithoutTheCache) {
    const CliResult plain = RunCli(Args("plain.bmp", {"--no-cache"}));
    ASSERT_EQ(plain.status, 0) << Describe(plain);
    EXPECT_TRUE(SnapshotFolder(cache.Path()).empty()) << "--no-cache wrote to the cache";
    const std::string expected = ReadFileText(out.File("plain.bmp"));

    // Two renders at once into an empty cache, then one that finds every tile there.
    CliProcess first(Args("first.bmp")), second(Args("second.bmp"));
    const CliResult firstResult = first.Wait(), secondResult = second.Wait();
    ASSERT_EQ(firstResult.status, 0) << Describe(firstResult);
    ASSERT_EQ(secondResult.status, 0) << Describe(secondResult);
    const auto filled = SnapshotFolder(cache.Path());
    int packs = 0;
    for (const auto& [name, content] : filled) {
        EXPECT_EQ(name.rfind("pixadra", 0), 0u) << name;
        EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        packs += name.size() > 5 && name.substr(name.size() - 5) == ".pack";
    }
    EXPECT_GT(packs, 0);
    const CliResult warm = RunCli(Args("warm.bmp"));
    ASSERT_EQ(warm.status, 0) << Describe(warm);
    for (const char* name : {"first.bmp", "second.bmp", "warm.bmp"})
        EXPECT_EQ(ReadFileText(out.File(name)), expected) << name;
    EXPECT_EQ(SnapshotFolder(cache.Path()), filled) << "the warm render wrote to the cache";
}

// Fine stripes, so that decoding at a reduced scale shows in the pixels.
Bitmap StripedPicture(int width, int height, int seed) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = picture.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(40 * seed + 60 * ((x / 3 + y / 5) % 2));
            p[1] = static_cast<uint8_t>(30 * seed + (x * 7 + y * 3) % 90);
            p[2] = static_cast<uint8_t>(200 - 20 * seed - 50 * ((x + y) / 4 % 2));
        }
    return picture;
}

// --quick-decode changes the tiles added (pictures of 800 x 600 for about 100 x 100) and those
// rendered (stored tiles of 115 x 86 for tiles of 8 x 6); a render's cache keeps both kinds
// apart, so each render gives what it gives without the cache.
TEST_F(CliCacheTest, QuickDecodingOfAddedAndRenderedTiles) {
    TempFolder pictures;
    for (int seed = 0; seed < 4; ++seed)
        WritePicture(pictures.File("p" + std::to_string(seed) + ".jpg"), StripedPicture(800, 600, seed));
    for (const char* name : {"full", "quick"}) {
        std::vector<std::string> args{"add",    "--databases",   out.File("db"), "--name", name,
                                      "--from", pictures.Path(), "--resolution", "100",    "--quiet"};
        if (std::string(name) == "quick") args.push_back("--quick-decode");
        const CliResult added = RunCli(args);
        ASSERT_EQ(added.status, 0) << Describe(added);
    }
    EXPECT_NE(ReadFileText(out.File("db/quick.dat")), ReadFileText(out.File("db/full.dat")));

    const auto render = [&](const std::string& name, std::vector<std::string> extra) {
        extra.insert(extra.end(), {"--tiles", "12", "--max-uses", "10", "--tile-width", "8", "--yes"});
        std::vector<std::string> args{"render",
                                      "--databases",
                                      out.File("db"),
                                      "--use",
                                      "full",
                                      "--input",
                                      SharedRenderSetup().input,
                                      "--output",
                                      out.File(name),
                                      "--seed",
                                      "7",
                                      "--quiet"};
        args.insert(args.end(), extra.begin(), extra.end());
        const CliResult result = RunCli(args);
        EXPECT_EQ(result.status, 0) << Describe(result);
        return ReadFileText(out.File(name));
    };
    const std::string full = render("full.bmp", {"--no-cache"});
    const std::string quick = render("quick.bmp", {"--no-cache", "--quick-decode"});
    EXPECT_NE(quick, full);
    EXPECT_EQ(render("quick-cold.bmp", {"--quick-decode"}), quick);
    EXPECT_EQ(render("full-after-quick.bmp", {}), full);
    EXPECT_EQ(render("quick-warm.bmp", {"--quick-decode"}), quick);
}

TEST_F(CliCacheTest, RefusesASizeWithoutCacheAndASizeOutOfRange) {
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--no-cache", "--cache-size", "10"},
          {"--cache-size", "0"},
          {"--cache-size", "x"}}) {
        const CliResult result = RunCli(Args("m.bmp", extra));
        EXPECT_EQ(result.status, 2) << Describe(result);
        EXPECT_NE(result.err.find("--cache-size"), std::string::npos) << result.err;
    }
    EXPECT_TRUE(SnapshotFolder(out.Path()).empty());
}

}  // namespace
}  // namespace pixadra::testing
