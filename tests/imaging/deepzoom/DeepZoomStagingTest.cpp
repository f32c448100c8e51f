// How a zoomable mosaic's three parts come into place: over nothing and over an old mosaic, a
// kill or a failure at every step of publishing, and which leftovers a later writer settles.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "DeepZoomFixtures.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "imaging/deepzoom/DeepZoomStaging.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/HiddenTemporary.h"

namespace pixadra {
namespace {

using testing::EntriesOf;
using testing::TempFolder;

const std::set<std::string> kTrio = {"m.dzi", "m_files", "m.html"};

// The three parts of a mosaic in `folder`, each holding the word `generation`.
void MakeParts(const std::string& folder, const std::string& generation) {
    ASSERT_TRUE(CreateFolders(folder + "m_files/0"));
    testing::WriteFile(folder + "m_files/0/0_0.jpg", generation);
    testing::WriteFile(folder + "m.dzi", generation);
    testing::WriteFile(folder + "m.html", generation);
}

// The generation of each part in `folder`: tiles, description, page ("" when missing).
std::vector<std::string> Generations(const std::string& folder) {
    std::vector<std::string> seen;
    for (const char* file : {"m_files/0/0_0.jpg", "m.dzi", "m.html"}) {
        seen.push_back(FileExists(folder + file) ? testing::ReadFileText(folder + file) : "");
    }
    return seen;
}

// The steps of publishing, from a dry run; `committed` gets the first step after the commit.
std::vector<std::string> PublishSteps(bool withOldMosaic, std::size_t& committed) {
    TempFolder dir;
    if (withOldMosaic) MakeParts(dir.Path(), "old");
    std::vector<std::string> steps;
    DeepZoomStaging staging(dir.File("m.dzi"));
    MakeParts(staging.Folder(), "new");
    staging.Publish([&](int, const std::string& what) { steps.push_back(what); });
    committed = steps.size() - 2;  // then the old parts and the staging folder are removed
    EXPECT_EQ(steps[committed - 1], "move the new m.html into place");
    return steps;
}

TEST(DeepZoomStaging, PublishesOverNothingAndOverAnOldMosaic) {
    for (const bool old : {false, true}) {
        TempFolder dir;
        if (old) MakeParts(dir.Path(), "old");
        {
            DeepZoomStaging staging(dir.File("m.dzi"));
            EXPECT_EQ(staging.Name(), "m");
            EXPECT_EQ(EntriesOf(dir.Path()).size(), old ? 4u : 1u) << "the hidden staging folder beside";
            MakeParts(staging.Folder(), "new");
            EXPECT_EQ(Generations(dir.Path()), (std::vector<std::string>(3, old ? "old" : "")));
            staging.Publish();
        }
        EXPECT_EQ(EntriesOf(dir.Path()), kTrio);
        EXPECT_EQ(Generations(dir.Path()), std::vector<std::string>(3, "new"));
    }
    TempFolder dir;
    DeepZoomStaging upper(dir.File("Upper.DZI"));
    EXPECT_EQ(upper.DescriptionName(), "Upper.DZI");
    EXPECT_EQ(upper.TilesName(), "Upper_files");
    EXPECT_EQ(upper.PageName(), "Upper.html");
}

// A writer killed, or failing, before any step or at any step of publishing: what a reader
// sees at once is always parts of one mosaic, the page never without the rest; the next writer
// into the folder leaves the old mosaic when the commit point was not reached and the new one
// when it was, and no hidden folder.
TEST(DeepZoomStaging, AKillOrAFailureAtAnyStepLeavesOneWholeMosaic) {
    for (const bool old : {true, false}) {
        std::size_t committed = 0;
        const std::vector<std::string> steps = PublishSteps(old, committed);
        for (const bool kill : {true, false}) {
            for (int stop = -1; stop < static_cast<int>(steps.size()); ++stop) {
                const std::string where =
                    (kill ? "killed " : "failing ") +
                    (stop < 0 ? std::string("before publishing") : "at \"" + steps[stop] + "\"") +
                    (old ? " over an old mosaic" : " into an empty folder");
                TempFolder dir;
                if (old) MakeParts(dir.Path(), "old");
                const pid_t child = ::fork();
                ASSERT_GE(child, 0);
                if (child == 0) {
                    const bool shouldThrow = !kill && stop >= 0 && stop < static_cast<int>(committed);
                    bool threw = false;
                    try {
                        DeepZoomStaging staging(dir.File("m.dzi"));
                        MakeParts(staging.Folder(), "new");
                        if (stop < 0 && kill) ::raise(SIGKILL);
                        if (stop >= 0) {
                            staging.Publish([&](int step, const std::string& what) {
                                if (step != stop) return;
                                if (kill) ::raise(SIGKILL);
                                throw SystemFileError("Cannot " + what + ": Input/output error", EIO);
                            });
                        }
                    } catch (const FileError&) {
                        threw = true;
                    }
                    ::_exit(threw == shouldThrow ? 0 : 2);
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                if (kill) {
                    ASSERT_TRUE(WIFSIGNALED(status)) << where;
                } else {
                    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;
                }

                const std::vector<std::string> seen = Generations(dir.Path());
                std::string generation;
                for (const std::string& g : seen) {
                    if (generation.empty()) generation = g;
                    EXPECT_TRUE(g.empty() || g == generation) << where;
                }
                if (!seen[2].empty()) {
                    EXPECT_FALSE(seen[0].empty() || seen[1].empty()) << where;
                }
                if (!seen[1].empty()) {
                    EXPECT_FALSE(seen[0].empty()) << where;
                }

                { DeepZoomStaging next(dir.File("other.dzi")); }
                const std::string expected = stop >= static_cast<int>(committed) ? "new" : (old ? "old" : "");
                EXPECT_EQ(Generations(dir.Path()), std::vector<std::string>(3, expected)) << where;
                EXPECT_EQ(EntriesOf(dir.Path()), expected.empty() ? std::set<std::string>{} : kTrio) << where;
            }
        }
    }
}

// A rename that really fails (someone made a folder of the tiles' name meanwhile) and keeps the
// old tiles from going back: the old parts stay together in the folder the error names.
TEST(DeepZoomStaging, OldPartsThatCannotGoBackWaitWhereTheErrorSays) {
    TempFolder dir;
    MakeParts(dir.Path(), "old");
    std::string message;
    {
        DeepZoomStaging staging(dir.File("m.dzi"));
        MakeParts(staging.Folder(), "new");
        try {
            staging.Publish([&](int, const std::string& what) {
                if (what != "move the new m_files into place") return;
                ASSERT_TRUE(CreateFolders(dir.File("m_files/someone")));
            });
        } catch (const FileError& error) {
            message = error.what();
        }
    }
    const std::string marker = "wait in \"";
    const std::size_t at = message.find(marker);
    ASSERT_NE(at, std::string::npos) << message;
    EXPECT_NE(message.find("Cannot replace \"" + dir.File("m.dzi") + "\""), std::string::npos) << message;
    const std::string aside =
        message.substr(at + marker.size(), message.find('"', at + marker.size()) - at - marker.size());
    EXPECT_EQ(Generations(aside), std::vector<std::string>(3, "old"));
    EXPECT_EQ(EntriesOf(dir.File("m_files")), std::set<std::string>{"someone"});
}

TEST(DeepZoomStaging, LaterWritersSettleOnlyTheFoldersOfWritersThatAreGone) {
    const std::string dead = testing::ExitedProcessId();
    ASSERT_FALSE(dead.empty());
    struct Case {
        std::string name;
        bool folder;
        bool settled;
    };
    const Case cases[] = {
        {".m.dzi.tmp-" + dead + "-0123abcd", true, true},
        {".M.DZI.tmp-" + dead + "-89abcdef", true, true},
        {".m.dzi.tmp-" + std::to_string(::getpid()) + "-0123abcd", true, false},   // this process
        {".m.dzi.tmp-" + std::to_string(::getppid()) + "-0123abcd", true, false},  // alive
        {".locked.dzi.tmp-" + dead + "-0123abcd", true, false},  // a writer elsewhere holds it
        {".m.dzi.tmp-" + dead + "-0123abc", true, false},        // not such a name
        {".m.bmp.tmp-" + dead + "-0123abcd", true, false},       // not a zoomable mosaic's
        {".n.dzi.tmp-" + dead + "-0123abcd", false, false},      // a file: a whole-file writer's
        {".n.dzi.old-" + dead + "-0123abcd", true, false},       // old parts without their writer's folder
    };
    TempFolder dir;
    for (const Case& c : cases) {
        if (c.folder) {
            // The tiles' folder of the mosaic the name stands for: "M_files" in ".M.DZI.tmp-...".
            const std::string mosaic = c.name.substr(1, c.name.find(".", 1) - 1);
            ASSERT_TRUE(CreateFolders(dir.File(c.name + "/" + mosaic + "_files")));
        } else {
            testing::WriteFile(dir.File(c.name), "x");
        }
    }
    const int holder =
        ::open(dir.File(".locked.dzi.tmp-" + dead + "-0123abcd").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    { DeepZoomStaging next(dir.File("next.dzi")); }
    ::close(holder);
    const std::set<std::string> left = EntriesOf(dir.Path());
    for (const Case& c : cases) EXPECT_EQ(left.count(c.name) == 0, c.settled) << c.name;
}

// Leftovers can arrive inside an archive of a mosaic folder: links in place of a writer's
// folders or inside them lead out of the folder, and neither recovery nor the removal of old
// parts may follow them. Each case leaves a dead writer's folders (or an old mosaic) beside a
// folder "victim" that must keep everything in it.
TEST(DeepZoomStaging, RecoveryAndCleanUpNeverFollowALink) {
    std::string dead = "999999";
    if (!ProcessIsGone(999999)) dead = testing::ExitedProcessId();
    const std::string staging = ".x.dzi.tmp-" + dead + "-abcdef01",
                      aside = ".x.dzi.old-" + dead + "-abcdef01";
    struct Case {
        const char* what;
        std::function<void(const std::string& out)> arrange;
    };
    const Case cases[] = {
        {"an empty staging folder and the aside name a link to the victim",
         [&](const std::string& out) {
             ASSERT_TRUE(CreateFolders(out + staging));
             ASSERT_EQ(::symlink("../victim", (out + aside).c_str()), 0);
         }},
        {"new parts still staged and the aside name a link to the victim",
         [&](const std::string& out) {
             ASSERT_TRUE(CreateFolders(out + staging + "/x_files"));
             ASSERT_EQ(::symlink("../victim", (out + aside).c_str()), 0);
         }},
        {"the staging name a link to the victim",
         [&](const std::string& out) { ASSERT_EQ(::symlink("../victim", (out + staging).c_str()), 0); }},
        {"links inside a published writer's aside folder",
         [&](const std::string& out) {
             ASSERT_TRUE(CreateFolders(out + staging));
             ASSERT_TRUE(CreateFolders(out + aside + "/x_files"));
             ASSERT_EQ(::symlink("../../victim", (out + aside + "/x_files/0").c_str()), 0);
             ASSERT_EQ(::symlink("../victim/", (out + aside + "/x.html").c_str()), 0);
         }},
        {"links inside the old tiles the render replaces",
         [&](const std::string& out) {
             ASSERT_TRUE(CreateFolders(out + "m_files/1"));
             ASSERT_EQ(::symlink("../../victim", (out + "m_files/0").c_str()), 0);
             ASSERT_EQ(::symlink("../../../victim/", (out + "m_files/1/2").c_str()), 0);
             testing::WriteFile(out + "m.dzi", "old");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        ASSERT_TRUE(CreateFolders(dir.File("victim/inner")));
        testing::WriteFile(dir.File("victim/keep.txt"), "precious");
        testing::WriteFile(dir.File("victim/inner/keep.txt"), "precious");
        const std::string out = dir.File("out/");
        ASSERT_TRUE(CreateFolders(out));
        c.arrange(out);
        {
            DeepZoomStaging next(out + "m.dzi");
            MakeParts(next.Folder(), "new");
            next.Publish();
        }
        EXPECT_EQ(EntriesOf(dir.File("victim")), (std::set<std::string>{"inner", "keep.txt"}));
        EXPECT_EQ(testing::ReadFileText(dir.File("victim/inner/keep.txt")), "precious");
        EXPECT_EQ(Generations(out), std::vector<std::string>(3, "new"));
    }
}

}  // namespace
}  // namespace pixadra
