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
    return {"blend",    "--input", SharedRenderSetup().input, "--mosaic", mosaic, "--tiles", "10",
            "--factor", "40"};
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

// --report named after a part of the zoomable mosaic the render writes (its page, anything in
// its tiles folder, by any spelling) or after something that is not a file (a device, a FIFO)
// is refused before any work, and nothing changes.
TEST(CliHostileFolderTest, AReportOverAZoomableMosaicsPartsOrANonFileIsRefused) {
    TempFolder out;
    const CliResult first = RunCli(RenderArgs(out.File("x.dzi"), {"--tiles", "10", "--no-cache"}));
    ASSERT_EQ(first.status, 0) << Describe(first);
    ASSERT_EQ(::mkfifo(out.File("fifo.json").c_str(), 0644), 0);
    const auto before = SnapshotFolder(out.Path());
    struct Case {
        std::string report;
        std::string named;  // in the message
    };
    const Case cases[] = {
        {out.File("x.html"), out.File("x.html")},
        {out.File("x_files/0/0_0.jpg"), out.File("x_files")},
        {out.File("x_files/viewer/../0/0_0.jpg"), out.File("x_files")},
        {out.File("x_files"), out.File("x_files")},
        {"/dev/full", "not a regular file"},
        {out.File("fifo.json"), "not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const CliResult result = RunCliWithin(
            RenderArgs(out.File("x.dzi"), {"--tiles", "10", "--no-cache", "--report", c.report}));
        EXPECT_EQ(result.status, 1) << Describe(result);
        EXPECT_NE(result.err.find(c.named), std::string::npos) << result.err;
        EXPECT_EQ(SnapshotFolder(out.Path()), before);
    }
    struct stat st {};
    ASSERT_EQ(::stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

// A page a browser saved "complete" is a page and a files folder of just the names a zoomable
// mosaic writes: without --yes the render declines and names both; with it, it replaces them.
// The program's own page and tiles (of this or an earlier version, which carries the same
// generator line) are replaced without a question.
TEST(CliHostileFolderTest, AZoomableMosaicReplacesAForeignPageOnlyWithYes) {
    TempFolder out;
    WriteFile(out.File("Urlaub.html"), "<html><head><title>Urlaub</title></head><body>saved</body></html>");
    ASSERT_TRUE(CreateFolders(out.File("Urlaub_files")));
    WriteFile(out.File("Urlaub_files/photo.jpg"), "a photo of the saved page");
    const auto saved = SnapshotFolder(out.Path());
    const std::vector<std::string> args = RenderArgs(out.File("Urlaub.dzi"), {"--tiles", "10", "--no-cache"});
    const CliResult declined = RunCli(args);
    EXPECT_EQ(declined.status, 3) << Describe(declined);
    EXPECT_NE(declined.err.find(out.File("Urlaub.html")), std::string::npos) << declined.err;
    EXPECT_NE(declined.err.find(out.File("Urlaub_files")), std::string::npos) << declined.err;
    EXPECT_EQ(SnapshotFolder(out.Path()), saved);

    std::vector<std::string> withYes = args;
    withYes.push_back("--yes");
    const CliResult replaced = RunCli(withYes);
    ASSERT_EQ(replaced.status, 0) << Describe(replaced);
    EXPECT_FALSE(FileExists(out.File("Urlaub_files/photo.jpg")));
    EXPECT_TRUE(FileExists(out.File("Urlaub.html")));

    const CliResult again = RunCli(args);
    EXPECT_EQ(again.status, 0) << Describe(again);

    // A tiles folder without its page is no longer recognisably the program's.
    ASSERT_EQ(::unlink(out.File("Urlaub.html").c_str()), 0);
    const CliResult orphan = RunCli(args);
    EXPECT_EQ(orphan.status, 3) << Describe(orphan);
    EXPECT_NE(orphan.err.find(out.File("Urlaub_files")), std::string::npos) << orphan.err;
}

}  // namespace
}  // namespace pixadra::testing
