/*
 * Tests the file helpers: folder listing order, range reads that refuse to pass the end, and
 * LockedFile refusing a second writer. AtomicFileWriter writes into a temporary and replaces its
 * target only on Commit or Publish; it is run both with unnamed O_TMPFILE temporaries and with
 * hidden named ones. Hidden temporaries left by writers that are gone are removed by the next
 * atomic write into the folder. The killed-writer test forks a child that holds a half-written
 * file until SIGKILL, so these tests rely on POSIX fork, pipe, flock and signals.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "support/AtomicFileWriter.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/LockedFile.h"
namespace pixadra {
namespace {

using testing::ReadFileText;
using testing::TempFolder;
using testing::WriteFile;

// Files and folders come back apart, each sorted ignoring case: "A.png" before "b.jpg", "alpha"
// before "Zeta", and the leading dot sorts first.
TEST(FileSystemTest, ListFolderSortsWithoutCaseAndIncludesHiddenFiles) {
    TempFolder dir;
    for (const char* name : {"b.jpg", "A.png", ".hidden.gif", "c.BMP"}) WriteFile(dir.File(name), "x");
    std::filesystem::create_directory(dir.File("Zeta"));
    std::filesystem::create_directory(dir.File("alpha"));
    const FolderEntries entries = ListFolder(dir.Path());
    EXPECT_EQ(entries.files, (std::vector<std::string>{".hidden.gif", "A.png", "b.jpg", "c.BMP"}));
    EXPECT_EQ(entries.folders, (std::vector<std::string>{"alpha", "Zeta"}));
}

TEST(FileSystemTest, AtomicWriterLeavesTargetUntilCommit) {
    TempFolder dir;
    const std::string target = dir.File("mosaic.bmp");
    WriteFile(target, "old");
    {
        AtomicFileWriter writer(target);
        writer.Write("new content", 11);
        EXPECT_EQ(ReadFileText(target), "old");
        // No commit: an error on the way drops the new bytes.
    }
    EXPECT_EQ(ReadFileText(target), "old");
    // Only the target is left: the dropped writer's temporary is gone once the writer is
    // destroyed.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);

    // WriteWholeFileAtomically writes and commits in one call.
    WriteWholeFileAtomically(target, "new", 3);
    EXPECT_EQ(ReadFileText(target), "new");
}

// Names only, not paths, gathered in a set so the listing's order does not matter.
std::set<std::string> EntriesOf(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename());
    return names;
}

// Runs the writer both ways: unnamed temporary files, and the hidden temporaries of file
// systems without them.
class AtomicWriterTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        // The unnamed run needs O_TMPFILE; the probe's Unnamed tells whether the folder's file
        // system gave one, and the test is skipped when it did not.
        if (GetParam()) {
            AtomicFileWriter probe(dir.File("probe"), temporary);
            if (!probe.Unnamed()) GTEST_SKIP() << "the file system of " << dir.Path() << " has no O_TMPFILE";
        }
    }

    // Chosen from the parameter: true asks for unnamed temporaries where the file system allows
    // them.
    const AtomicFileWriter::Temporary temporary =
        GetParam() ? AtomicFileWriter::Temporary::UnnamedWherePossible : AtomicFileWriter::Temporary::Hidden;
    TempFolder dir;
};

TEST_P(AtomicWriterTest, KilledWriterLeavesNothingBehind) {
    const std::string target = dir.File("mosaic.bmp");
    WriteFile(target, "old");
    // The pipe makes the parent wait until the child has written its data, so the kill lands while
    // the temporary is still open and unpublished.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Half of a large mosaic, then the writer waits to be killed.
        AtomicFileWriter writer(target, temporary);
        // A 1 MiB block written 64 times: 64 MiB in the temporary.
        const std::vector<uint8_t> block(1 << 20, 0x5A);
        for (int i = 0; i < 64; ++i) writer.Write(block.data(), block.size());
        const char done = 'w';
        // _exit leaves the child without running the test framework's teardown or atexit handlers.
        if (::write(ready[1], &done, 1) != 1) ::_exit(1);
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char done = 0;
    ASSERT_EQ(::read(ready[0], &done, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A child that failed and called _exit would show here as not signalled.
    ASSERT_TRUE(WIFSIGNALED(status));

    EXPECT_EQ(ReadFileText(target), "old");
    // An unnamed temporary has no folder entry and goes with the process; a hidden one stays as a
    // second entry.
    if (GetParam()) {
        EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{"mosaic.bmp"});
    } else {
        // The killed writer's hidden file goes with the next write into the folder.
        EXPECT_EQ(EntriesOf(dir.Path()).size(), 2u);
    }
    // This write into the folder removes the dead writer's hidden temporary, so both runs end with
    // just these two files.
    WriteWholeFileAtomically(dir.File("mosaic.bmp.source.csv"), "a;b\r\n", 5);
    EXPECT_EQ(EntriesOf(dir.Path()), (std::set<std::string>{"mosaic.bmp", "mosaic.bmp.source.csv"}));
    EXPECT_EQ(ReadFileText(target), "old");
}

TEST_P(AtomicWriterTest, CompletedFilesReplaceTheirTargetsOnlyWhenPublished) {
    WriteFile(dir.File("a"), "old a");
    {
        // Complete finishes the bytes but leaves the target as it was, and any later Write throws
        // FileError; only Publish puts the file in place.
        AtomicFileWriter a(dir.File("a"), temporary), b(dir.File("b"), temporary);
        a.Write("new a", 5);
        b.Write("new b", 5);
        a.Complete();
        b.Complete();
        EXPECT_EQ(ReadFileText(dir.File("a")), "old a");
        EXPECT_FALSE(FileExists(dir.File("b")));
        EXPECT_THROW(a.Write("more", 4), FileError);
        a.Publish();
        // b is dropped: an error before its turn.
    }
    EXPECT_EQ(ReadFileText(dir.File("a")), "new a");
    // b's completed temporary went with its destructor, leaving no entry.
    EXPECT_EQ(EntriesOf(dir.Path()), std::set<std::string>{"a"});

    for (const char* name : {"a", "c"}) {  // an existing and a new target
        AtomicFileWriter writer(dir.File(name), temporary);
        writer.Write("committed", 9);
        // Commit completes and publishes in one step, both over an existing target and for a new
        // one.
        writer.Commit();
        EXPECT_EQ(ReadFileText(dir.File(name)), "committed");
    }
    EXPECT_EQ(EntriesOf(dir.Path()), (std::set<std::string>{"a", "c"}));
}

TEST_P(AtomicWriterTest, CleanUpRemovesOnlyTheHiddenFilesOfWritersThatAreGone) {
    // The id of a process that has exited, so hidden files carrying it belong to a writer that is
    // gone.
    const std::string dead = testing::ExitedProcessId();
    ASSERT_FALSE(dead.empty());
    struct Case {
        std::string name;
        bool removed;
    };
    // Only names of the exact form ".<target>.tmp-<pid>-<eight hex digits>" are removed, and only
    // when the pid is dead and nobody holds a lock. Seven digits, a trailing letter, a missing dot
    // or a missing pid all leave the file alone.
    const Case cases[] = {
        {".m.bmp.tmp-" + dead + "-0123abcd", true},
        {".m.bmp.source.csv.tmp-" + dead + "-ffffffff", true},
        {".m.bmp.tmp-" + std::to_string(::getpid()) + "-0123abcd", false},   // this process
        {".m.bmp.tmp-" + std::to_string(::getppid()) + "-0123abcd", false},  // alive
        {".m.bmp.tmp-" + dead + "-0123abc", false},                          // not our name
        {".m.bmp.tmp-" + dead + "-0123abcdx", false},
        {"m.bmp.tmp-" + dead + "-0123abcd", false},
        {".m.bmp.tmp--0123abcd", false},
        {".m.bmp.tmp-0123abcd", false},                // an older version's: its writer is unknown
        {".locked.tmp-" + dead + "-0123abcd", false},  // a writer elsewhere still holds it
    };
    for (const Case& c : cases) WriteFile(dir.File(c.name), "x");
    // flock locks belong to the open file description, so even within this process this lock
    // conflicts with any lock the cleanup tries to take on the file.
    const int holder = ::open(dir.File(".locked.tmp-" + dead + "-0123abcd").c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // A lock of another open file, as another process would hold it.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    // The cleanup runs as part of this atomic write into the folder.
    WriteWholeFileAtomically(dir.File("new.bmp"), "n", 1);
    ::close(holder);
    const std::set<std::string> left = EntriesOf(dir.Path());
    for (const Case& c : cases) EXPECT_EQ(left.count(c.name) == 0, c.removed) << c.name;
    EXPECT_EQ(left.count("new.bmp"), 1u);
}

// Names the two runs Unnamed and HiddenTemporary in the test output.
INSTANTIATE_TEST_SUITE_P(FileSystemTest, AtomicWriterTest, ::testing::Values(true, false),
                         [](const auto& test) { return test.param ? "Unnamed" : "HiddenTemporary"; });

// Offset 8 with 3 bytes would pass the 10-byte file's end, and a negative offset is refused too:
// both throw rather than read short.
TEST(FileSystemTest, ReadsRefuseRangesPastTheEnd) {
    TempFolder dir;
    WriteFile(dir.File("f"), "0123456789");
    EXPECT_EQ(ReadFileRange(dir.File("f"), 2, 3), (std::vector<uint8_t>{'2', '3', '4'}));
    EXPECT_THROW(ReadFileRange(dir.File("f"), 8, 3), FileError);
    EXPECT_THROW(ReadFileRange(dir.File("f"), -1, 3), FileError);
    EXPECT_THROW(ReadWholeFile(dir.File("missing")), FileError);
}

// The first LockedFile keeps its lock, so a second one on the same file throws a FileError
// mentioning another process, and the first's 3 bytes stay.
TEST(FileSystemTest, SecondWriterGetsAClearError) {
    TempFolder dir;
    LockedFile first(dir.File("db.dat"));
    first.Append("abc", 3);
    EXPECT_THAT([&] { LockedFile second(dir.File("db.dat")); },
                testing::ThrowsMessage<FileError>(testing::HasSubstr("another process")))
        << "a second writer was let in";
    EXPECT_EQ(first.Size(), 3);
}

}  // namespace
}  // namespace pixadra
