// Folders that arrive with traps in them, through the built executable: links among a zoomable
// mosaic's leftovers, FIFOs where files are read, and a report or a mosaic named over files that
// are not this program's to replace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "support/FileSystem.h"
#include "support/HiddenTemporary.h"

namespace pixadra::testing {
namespace {

// Runs pixadra-cli but ends it after `seconds`: a run that waits for ever fails the test (as
// status 128 + 9) instead of stopping it.
CliResult RunCliWithin(const std::vector<std::string>& args, int seconds = 60) {
    CliProcess process(args);
    std::atomic<bool> done{false};
    std::thread watchdog([&] {
        for (int tenth = 0; tenth < seconds * 10 && !done; ++tenth)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) process.Signal(SIGKILL);
    });
    CliResult result = process.Wait();
    done = true;
    watchdog.join();
    return result;
}

std::vector<std::string> BlendArgs(const std::string& mosaic) {
    return {"blend", "--input", SharedRenderSetup().input, "--mosaic", mosaic, "--tiles", "10", "--factor", "40"};
}

// A dead writer's empty staging folder beside a link of its aside folder's name to "../victim"
// (both can come inside an archive of a mosaic folder): neither a render of any zoomable mosaic
// in that folder nor a blend of one may touch what the link leads to.
TEST(CliHostileFolderTest, ALinkAmongAZoomableMosaicsLeftoversLeadsNowhere) {
    std::string dead = "999999";
    if (!ProcessIsGone(999999)) dead = ExitedProcessId();
    TempFolder dir;
    ASSERT_TRUE(CreateFolders(dir.File("victim/inner")));
    WriteFile(dir.File("victim/keep.txt"), "precious");
    WriteFile(dir.File("victim/inner/keep.txt"), "precious");
    const auto victim = SnapshotFolder(dir.File("victim"));
    const std::string out = dir.File("out/");
    ASSERT_TRUE(CreateFolders(out));
    auto plantTrap = [&] {
        ASSERT_TRUE(CreateFolders(out + ".x.dzi.tmp-" + dead + "-abcdef01"));
        ASSERT_EQ(::symlink("../victim", (out + ".x.dzi.old-" + dead + "-abcdef01").c_str()), 0);
    };
    plantTrap();
    const CliResult rendered = RunCli(RenderArgs(out + "m.dzi", {"--tiles", "10"}));
    ASSERT_EQ(rendered.status, 0) << Describe(rendered);
    EXPECT_EQ(SnapshotFolder(dir.File("victim")), victim) << "after a render";

    ::unlink((out + ".x.dzi.old-" + dead + "-abcdef01").c_str());
    plantTrap();
    const CliResult faded = RunCli(BlendArgs(out + "m.dzi"));
    ASSERT_EQ(faded.status, 0) << Describe(faded);
    EXPECT_EQ(SnapshotFolder(dir.File("victim")), victim) << "after a blend";
    EXPECT_TRUE(FileExists(out + "m.html"));
}

// A FIFO where a file is read would make the reader wait for a writer for ever: one named like
// a pack of the tile cache is passed over (the render gives the same mosaic), one in place of a
// zoomable mosaic's tile makes the blend fail at once, naming it.
TEST(CliHostileFolderTest, AFifoWhereAFileIsReadIsPassedOverOrRefusedAtOnce) {
    TempFolder cache, out;
    ::setenv("XDG_CACHE_HOME", cache.Path().c_str(), 1);
    const std::vector<std::string> extra = {"--tiles", "10"};
    const CliResult first = RunCliWithin(RenderArgs(out.File("first.bmp"), extra));
    ASSERT_EQ(first.status, 0) << Describe(first);
    std::string pack;
    for (const auto& [name, content] : SnapshotFolder(cache.Path()))
        if (name.size() > 5 && name.substr(name.size() - 5) == ".pack") pack = cache.File(name);
    ASSERT_FALSE(pack.empty()) << "the first render filled no pack";
    ASSERT_EQ(::unlink(pack.c_str()), 0);
    ASSERT_EQ(::mkfifo(pack.c_str(), 0644), 0);
    const CliResult second = RunCliWithin(RenderArgs(out.File("second.bmp"), extra));
    ASSERT_EQ(second.status, 0) << Describe(second);
    EXPECT_EQ(ReadFileText(out.File("second.bmp")), ReadFileText(out.File("first.bmp")));
    ::unsetenv("XDG_CACHE_HOME");

    const CliResult zoomable = RunCli(RenderArgs(out.File("z.dzi"), {"--tiles", "10", "--no-cache"}));
    ASSERT_EQ(zoomable.status, 0) << Describe(zoomable);
    // The blend reads the full picture's level, the highest.
    int top = 0;
    for (const std::string& level : ListFolder(out.File("z_files")).folders)
        if (level != "viewer") top = std::max(top, std::stoi(level));
    const std::string tile = out.File("z_files/" + std::to_string(top) + "/0_0.jpg");
    ASSERT_TRUE(FileExists(tile));
    ASSERT_EQ(::unlink(tile.c_str()), 0);
    ASSERT_EQ(::mkfifo(tile.c_str(), 0644), 0);
    const auto before = SnapshotFolder(out.Path());
    const CliResult faded = RunCliWithin(BlendArgs(out.File("z.dzi")));
    EXPECT_NE(faded.status, 0) << Describe(faded);
    EXPECT_NE(faded.status, 128 + SIGKILL) << "the blend waited on the FIFO";
    EXPECT_NE(faded.err.find(tile), std::string::npos) << faded.err;
    EXPECT_NE(faded.err.find("not a regular file"), std::string::npos) << faded.err;
    EXPECT_EQ(SnapshotFolder(out.Path()), before) << "the failed blend changed the mosaic";
}

}  // namespace
}  // namespace pixadra::testing
