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
