/*
 * Tests the File wrapper around POSIX descriptors. It checks that each way of opening sets
 * close-on-exec and gives its descriptor back when the File is destroyed, and that positioned
 * reads and writes, appends and truncation land at the expected bytes. It also checks that an
 * exclusive lock moves with the File and is freed on close, and that failures raise
 * SystemFileError naming the path with the system's errno text. A helper reads /proc to find this
 * process's descriptors on a path and their open flags, which lets the tests inspect the
 * descriptor a File holds. The FIFO test runs its opens in a forked child with an alarm, so an
 * open that blocks ends the child and not the whole suite.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/IniFile.h"

namespace pixadra {
namespace {

using testing::ReadFileText;
using testing::TempFolder;
using testing::WriteFile;

// The flags of every descriptor of this process that is open on `path`, from /proc.
std::vector<long> FlagsOfDescriptorsOn(const std::string& path) {
    // canonical makes the path absolute with links resolved, so it can match the absolute targets
    // of the /proc/self/fd links; it throws if the path does not exist.
    const std::filesystem::path target = std::filesystem::canonical(path);
    std::vector<long> flags;
    // The iterator's own descriptor on the fd directory shows up too, but its link points at that
    // directory, so it never matches target.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // A descriptor that closed between listing and reading sets ec and is skipped, like any
        // link to another file.
        if (std::filesystem::read_symlink(entry.path(), ec) != target || ec) continue;
        std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
        // fdinfo holds "key: value" pairs separated by whitespace, so scanning word by word finds
        // "flags:" wherever it appears.
        for (std::string key; info >> key;) {
            if (key == "flags:") {
                std::string octal;
                info >> octal;
                // The kernel prints the flags in octal, hence base 8: "010" parses to 8.
                flags.push_back(std::stol(octal, nullptr, 8));
            }
        }
    }
    // One entry per matching descriptor; an empty vector means nothing in this process has the
    // file open.
    return flags;
}

TEST(FileTest, EveryOpenIsCloseOnExec) {
    TempFolder dir;
    const std::string path = dir.File("f");
    WriteFile(path, "x");
    // TryCreateNew reports its failure code through error; the assertion below requires success,
    // so the value is not read.
    int error = 0;
    // Each opener is a lambda, so every File is made inside the loop and destroyed at the end of
    // its own iteration.
    const std::pair<const char*, std::function<File()>> opens[] = {
        {"for reading", [&] { return File::OpenForReading(path); }},
        {"try for reading", [&] { return File::TryOpenForReading(path, File::Links::kRefuse); }},
        {"read/write", [&] { return File::OpenReadWrite(path, File::kMustExist); }},
        {"new", [&] { return File::TryCreateNew(dir.File("new"), error); }},
    };
    for (const auto& [what, open] : opens) {
        // Being scoped to one iteration, file must close its descriptor before the next opener
        // runs, or the size check below would see two.
        const File file = open();
        ASSERT_TRUE(file.IsOpen()) << what;
        const std::vector<long> flags = FlagsOfDescriptorsOn(file.Path());
        // More than one descriptor on the path would mean that an earlier iteration's File had not
        // closed its own.
        ASSERT_EQ(flags.size(), 1u) << what;
        EXPECT_NE(flags[0] & O_CLOEXEC, 0) << what;
    }
    // Only path is checked; the "new" file lives under another name and is not looked at here.
    EXPECT_TRUE(FlagsOfDescriptorsOn(path).empty()) << "a descriptor outlived its File";
}

// ReadAt must deliver the whole count or throw FileError, while ReadAtMost returns how many bytes
// it actually got.
TEST(FileTest, ReadsAtAnOffsetAndAShortReadNamesTheFile) {
    TempFolder dir;
    const std::string path = dir.File("index.idx");
    WriteFile(path, "0123456789");
    const File file = File::OpenForReading(path);
    EXPECT_EQ(file.Size(), 10);
    char bytes[5] = {};
    file.ReadAt(2, bytes, 3);
    EXPECT_EQ(std::string(bytes, 3), "234");
    // Ten bytes minus offset 8 leaves 2, so ReadAtMost returns 2 although 5 were asked for.
    EXPECT_EQ(file.ReadAtMost(8, bytes, 5), 2u);
    EXPECT_EQ(std::string(bytes, 2), "89");
    // The same request through ReadAt throws, and the message names the path, the count wanted,
    // the offset and the bytes present.
    EXPECT_THAT([&] { file.ReadAt(8, bytes, 5); },
                testing::ThrowsMessage<FileError>(testing::StrEq(
                    "\"" + path + "\" is too short: 5 bytes wanted at offset 8, only 2 there")));
}

TEST(FileTest, WritesLandWhereAskedAndTruncateCutsBack) {
    TempFolder dir;
    const std::string path = dir.File("db.dat");
    File file = File::OpenReadWrite(path, File::kCreateIfMissing);
    // A fresh File writes from offset 0, which puts "abc" at bytes 0 to 2.
    file.WriteAll("abc", 3);
    file.WriteAt(5, "xy", 2);  // past the end: the gap reads as zero bytes
    // After the WriteAt the file is seven bytes long, so "!" lands at offset 7 and the file
    // becomes the eight bytes expected below.
    file.SeekToEnd();
    file.WriteAll("!", 1);
    file.Sync();
    EXPECT_EQ(ReadFileText(path), std::string("abc\0\0xy!", 8));
    // Truncating to 2 keeps "ab"; Size and a fresh read both see the shorter file.
    file.Truncate(2);
    EXPECT_EQ(file.Size(), 2);
    EXPECT_EQ(ReadFileText(path), "ab");
}

// second is a separate open of the same path, and its lock is expected to be refused even inside
// this one process.
TEST(FileTest, SecondExclusiveLockIsRefusedUntilTheHolderCloses) {
    TempFolder dir;
    const std::string path = dir.File("db.dat");
    File first = File::OpenReadWrite(path, File::kCreateIfMissing);
    // The rest of the test means nothing unless the first lock is actually taken.
    ASSERT_TRUE(first.TryLockExclusive());
    File second = File::OpenReadWrite(path, File::kMustExist);
    EXPECT_FALSE(second.TryLockExclusive());
    // A move hands over the one descriptor, and with it the lock.
    File holder = std::move(first);
    // The moved-from File owns nothing, so its destruction cannot close the descriptor holder now
    // owns.
    EXPECT_FALSE(first.IsOpen());
    EXPECT_FALSE(second.TryLockExclusive());
    // Closing the descriptor drops the lock with it, so second's next attempt succeeds.
    holder.Close();
    EXPECT_TRUE(second.TryLockExclusive());
}

// Each action runs twice, once for the message and once for the code, so it must fail the same way
// when repeated.
TEST(FileTest, FailuresNameTheFileWithTheSystemsReason) {
    TempFolder dir;
    const std::string missing = dir.File("missing.idx");
    const std::string elsewhere = dir.File("no/such.dat");
    const std::string present = dir.File("present.dat");
    WriteFile(present, "x");
    // The errno text comes from the C library at run time, so the expected messages are built from
    // strerror rather than written out.
    const std::string noEntry = std::strerror(ENOENT);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::string message;
        int code;
    };
    const Case cases[] = {
        {"open for reading", [&] { File::OpenForReading(missing); },
         "Cannot open \"" + missing + "\": " + noEntry, ENOENT},
        {"open existing", [&] { File::OpenReadWrite(missing, File::kMustExist); },
         "Cannot open \"" + missing + "\": " + noEntry, ENOENT},
        {"create in a missing folder", [&] { File::OpenReadWrite(elsewhere, File::kCreateIfMissing); },
         "Cannot open \"" + elsewhere + "\": " + noEntry, ENOENT},
        {"write to a file open for reading",
         [&] {
             // The file is opened read-only, so the write fails with EBADF.
             File file = File::OpenForReading(present);
             file.WriteAll("y", 1);
         },
         "Cannot write to \"" + present + "\": " + std::strerror(EBADF), EBADF},
        {"rename", [&] { File::Rename(missing, present); },
         "Cannot rename \"" + missing + "\" to \"" + present + "\": " + noEntry, ENOENT},
    };
    for (const Case& c : cases) {
        // ThrowsMessage compares the whole what() text with the expected message.
        EXPECT_THAT(c.act, testing::ThrowsMessage<SystemFileError>(testing::StrEq(c.message))) << c.what;
        // Code must give the errno of the failed system call, for example ENOENT for the missing
        // file.
        EXPECT_THAT(c.act,
                    testing::Throws<SystemFileError>(testing::Property(&SystemFileError::Code, c.code)))
            << c.what;
    }
    // The Try form signals a missing file by returning a File that is not open, and it does not
    // throw.
    EXPECT_FALSE(File::TryOpenForReading(missing).IsOpen());
    // The failed rename must leave its target untouched.
    EXPECT_EQ(ReadFileText(present), "x");
}

// Opening a FIFO for reading waits for a writer: a FIFO named like an index, a tile or a picture
// would stop the program for ever. Every reader gets "not a regular file" at once instead; the
// checks run in a child that an alarm ends should they wait.
TEST(File, ReadersRefuseAFifoAFolderAndADeviceAtOnce) {
    TempFolder dir;
    const std::string fifo = dir.File("tiles.idx");
    // The FIFO gets a name like an index file, so nothing but its type marks it out.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    ASSERT_EQ(::mkdir(dir.File("folder.ini").c_str(), 0755), 0);
    // A blocking open then hangs only the child; the alarm ends it with SIGALRM after ten seconds.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(10);
        // Each kind of misbehaviour sets its own bit, and the exit status carries the bits to the
        // parent.
        int wrong = 0;
        // /dev/zero is a character device: reading it never ends and never blocks.
        for (const std::string& path : {fifo, dir.File("folder.ini"), std::string("/dev/zero")}) {
            try {
                File::OpenForReading(path);
                // Getting here means the open succeeded where it should have thrown.
                wrong |= 1;
            } catch (const FileError& error) {
                if (std::string(error.what()) != "Cannot open \"" + path + "\": not a regular file")
                    wrong |= 2;
            }
            try {
                ReadWholeFile(path);
                wrong |= 4;
            } catch (const FileError&) {
            }
            if (File::TryOpenForReading(path).IsOpen()) wrong |= 8;
            try {
                File::OpenReadWrite(path, File::kCreateIfMissing);
                wrong |= 32;
            } catch (const FileError&) {
            }
            // Load must fail on all three paths, whether it returns an empty result or false.
            if (IniFile::Load(path)) wrong |= 16;
        }
        ::_exit(wrong);
    }
    int status = 0;
    // waitpid returns once the child has exited or been killed by the alarm.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If WIFEXITED is false, a signal ended the child, and WTERMSIG names which one.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status) << " (14: it waited)";
    // Zero means no bit was set: all three paths were refused at once, with the expected words.
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: opened, 2: other words, 4: read, 8: opened quietly, 16: loaded, 32: opened to write";
    // A regular file still reads, and blocks normally.
    WriteFile(dir.File("plain"), "bytes");
    const File plain = File::OpenForReading(dir.File("plain"));
    // Every descriptor on the plain file, including the one plain holds, must be free of
    // O_NONBLOCK.
    for (const long flags : FlagsOfDescriptorsOn(dir.File("plain"))) EXPECT_EQ(flags & O_NONBLOCK, 0);
    EXPECT_EQ(ReadFileText(dir.File("plain")), "bytes");
}

}  // namespace
}  // namespace pixadra
