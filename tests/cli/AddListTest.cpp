// add and list through the built executable.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "engine/database/DataFile.h"
#include "engine/database/IndexFormat.h"
#include "imaging/PictureLoader.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/LockedFile.h"

namespace pixadra::testing {
namespace {

// Bytes in one index record as these tests read them: records follow the first 30 bytes of the
// .idx file, and the first record is decoded from exactly this many bytes at offset 30.
constexpr int64_t kRecord = 562;

// Counts records from the index file's size alone: three tiles make 30 + 3 × 562 = 1716 bytes, and
// (1716 − 30) / 562 = 3; integer division drops any partial record.
int64_t IndexTiles(const std::string& databasePath) {
    return (FileSize(databasePath + ".idx") - 30) / kRecord;
}

// The add command line the tests share, writing database "tiles" into dir/db at resolution 50;
// extra flags such as --sync, --recursive or --quiet go after the fixed ones.
std::vector<std::string> AddArgs(const TempFolder& dir, const std::string& from,
                                 std::vector<std::string> extra = {}) {
    std::vector<std::string> args{"add",    "--databases", dir.File("db"), "--name", "tiles",
                                  "--from", from,          "--resolution", "50"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST(CliAddTest, AddsTheFolderAndListsTilesAsTheEditPageDoes) {
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures/sub"));
    const std::vector<std::string> pictures = WriteTilePictures(dir.File("pictures/"), 3);
    WritePicture(dir.File("pictures/sub/deep.jpg"), ShadedPicture(64, 48, 10, 200, 10));
    WriteFile(dir.File("pictures/notes.txt"), "not a picture");
    // A description for tile01.jpg only, so the list below shows it in place of the path for that
    // tile and the path for the others.
    WriteFile(dir.File("pictures/sources.list.txt"), "tile01.jpg;Harbour at night\n");

    // Without --recursive only the three top-level pictures count: deep.jpg in the subfolder,
    // notes.txt and the sources list are not stored.
    const CliResult added = RunCli(AddArgs(dir, dir.File("pictures")));
    ASSERT_EQ(added.status, 0) << Describe(added);
    EXPECT_EQ(added.out, "tiles: 3 tiles added (3 in all)\n");
    EXPECT_EQ(IndexTiles(dir.File("db/tiles")), 3);

    // Without a database name, list prints each database with its tile count, tab-separated.
    const CliResult folder = RunCli({"list", "--databases", dir.File("db")});
    ASSERT_EQ(folder.status, 0) << Describe(folder);
    EXPECT_EQ(folder.out, "tiles\t3 tiles\n");

    // With a name it prints one line per tile: index, "   -   ", the description or else the path,
    // a tab, then the path.
    const CliResult tiles = RunCli({"list", "--databases", dir.File("db"), "tiles"});
    ASSERT_EQ(tiles.status, 0) << Describe(tiles);
    EXPECT_EQ(tiles.out, "0   -   " + pictures[0] + "\t" + pictures[0] + "\n" +   //
                             "1   -   Harbour at night\t" + pictures[1] + "\n" +  //
                             "2   -   " + pictures[2] + "\t" + pictures[2] + "\n");

    // --recursive takes the subfolder too; the database grows.
    const CliResult deeper = RunCli(AddArgs(dir, dir.File("pictures"), {"--recursive", "--sync"}));
    // With --sync the three pictures already stored are skipped, so only deep.jpg is new: 1 added,
    // 3 + 1 = 4 in all.
    ASSERT_EQ(deeper.status, 0) << Describe(deeper);
    EXPECT_EQ(deeper.out, "tiles: 1 tile added (4 in all)\n");
}

// A second --sync run must leave every file of the database exactly as the first left it, not just
// report zero.
TEST(CliAddTest, SyncSecondRunStoresNothingAndLeavesTheFilesAlone) {
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    // Four pictures plus the long-named one below: five tiles in all.
    WriteTilePictures(dir.File("pictures/"), 4);
    // A path longer than the 200 bytes a tile keeps of it is recognised all the same.
    WritePicture(dir.File("pictures/" + std::string(200, 'L') + ".jpg"), ShadedPicture(64, 48, 90, 30, 160));
    ASSERT_EQ(RunCli(AddArgs(dir, dir.File("pictures"), {"--sync"})).status, 0);
    // Snapshot of the database folder, compared after the second run to prove nothing was
    // rewritten.
    const auto before = SnapshotFolder(dir.File("db"));

    const CliResult again = RunCli(AddArgs(dir, dir.File("pictures"), {"--sync"}));
    ASSERT_EQ(again.status, 0) << Describe(again);
    EXPECT_EQ(again.out, "tiles: 0 tiles added (5 in all)\n");
    EXPECT_EQ(SnapshotFolder(dir.File("db")), before);

    // Without --sync every picture is stored again.
    const CliResult unsynced = RunCli(AddArgs(dir, dir.File("pictures")));
    ASSERT_EQ(unsynced.status, 0) << Describe(unsynced);
    EXPECT_EQ(IndexTiles(dir.File("db/tiles")), 10);
}

TEST(CliAddTest, TwoSyncedAddsIntoANewDatabaseStoreEachPictureOnce) {
    // Gives the test the language file, so it can look for the same waiting message the executable
    // prints.
    testing::TestSession session;
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    std::filesystem::create_directories(dir.File("db"));
    WriteTilePictures(dir.File("pictures/"), 4);
    const std::string wait =
        FormatLanguageWord(session.messages, "GaugeMessages", "WaitForDataBase", {"tiles"});
    // Both start while another writer holds the lock of the database that is not there yet.
    auto holder = std::make_unique<LockedFile>(dir.File("db/tiles.dat"));
    std::vector<std::unique_ptr<CliProcess>> adds;
    // Both adds run at once with --sync over the same four pictures.
    for (int i = 0; i < 2; ++i)
        adds.push_back(std::make_unique<CliProcess>(AddArgs(dir, dir.File("pictures"), {"--sync"})));
    // One 30-second limit shared by both waits, so a process that never prints the message cannot
    // hang the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (const auto& add : adds) {
        // Waits until each process has said on stderr that it waits for "tiles", proving both
        // reached the lock before it was released.
        while (add->ErrorSoFar().find(wait) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Releasing the lock lets the two adds take it one after the other.
    holder.reset();
    std::vector<std::string> outs;
    for (const auto& add : adds) {
        const CliResult result = add->Wait();
        EXPECT_EQ(result.status, 0) << Describe(result);
        outs.push_back(result.out);
    }
    // Which process won the lock is not known, so the outputs are compared sorted: one stored all
    // four, the other, syncing against it, stored none.
    std::sort(outs.begin(), outs.end());
    EXPECT_EQ(outs, (std::vector<std::string>{"tiles: 0 tiles added (4 in all)\n",
                                              "tiles: 4 tiles added (4 in all)\n"}));
    const CliResult listed = RunCli({"list", "--databases", dir.File("db"), "tiles"});
    std::vector<std::string> lines = SplitLines(listed.out);
    // Keeps each line from its tab on, the path alone, so duplicates can be found whatever index
    // or description precedes it.
    for (std::string& line : lines) line = line.substr(line.find('\t'));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines.size(), 4u);
    // No path may appear twice: each picture was stored once across both processes.
    EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end()) << listed.out;
}

TEST(CliAddTest, ADataFileThatEndsBeforeItsTilesIsRefusedUntouched) {
    struct Case {
        const char* what;
        int64_t cut;  // bytes taken off the data file; -1: the data file is gone
        const char* inMessage;
    };
    // Two damaged states: the data file cut 10 bytes short, ending inside the last tile, or
    // removed.
    for (const Case& c :
         {Case{"cut inside the last tile", 10, "ends at byte"}, Case{"gone", -1, "is missing"}}) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        std::filesystem::create_directories(dir.File("pictures"));
        WriteTilePictures(dir.File("pictures/"), 3);
        // A first add builds a sound three-tile database to damage.
        ASSERT_EQ(RunCli(AddArgs(dir, dir.File("pictures"), {"--quiet"})).status, 0);
        const std::string data = dir.File("db/tiles.dat");
        if (c.cut < 0) {
            std::filesystem::remove(data);
        } else {
            std::filesystem::resize_file(data, static_cast<uintmax_t>(FileSize(data) - c.cut));
        }
        // Snapshot taken after the damage, so the check below proves the refused add wrote nothing
        // more.
        const auto before = SnapshotFolder(dir.File("db"));
        const CliResult refused = RunCli(AddArgs(dir, dir.File("pictures"), {"--quiet"}));
        EXPECT_EQ(refused.status, 1) << Describe(refused);
        EXPECT_EQ(refused.out, "");
        // rfind with start 0 matches only at position 0, so this checks that stderr begins with
        // this prefix.
        EXPECT_EQ(refused.err.rfind("pixadra-cli: The data file \"" + data + "\"", 0), 0u) << refused.err;
        EXPECT_NE(refused.err.find(c.inMessage), std::string::npos) << refused.err;
        EXPECT_EQ(SnapshotFolder(dir.File("db")), before);
    }
}

// The side S stores pictures with about S x S pixels and skips those below (S/2) x (S/2).
TEST(CliAddTest, ResolutionSetsStoredSizeAndMinimum) {
    struct Case {
        const char* resolution;
        int64_t tiles;    // of a 100 x 100 and a 40 x 20 picture (800 pixels)
        int storedWidth;  // of the 100 x 100 one
    };
    // The 40 × 20 picture has 800 pixels: at S = 50 the minimum is 25 × 25 = 625, so it is stored;
    // at 60 it is 30 × 30 = 900 and at 100 it is 2500, so only the 100 × 100 picture remains.
    for (const Case& c : {Case{"50", 2, 50}, Case{"60", 1, 60}, Case{"100", 1, 100}}) {
        SCOPED_TRACE(c.resolution);
        TempFolder dir;
        std::filesystem::create_directories(dir.File("pictures"));
        WritePicture(dir.File("pictures/a.jpg"), ShadedPicture(100, 100, 200, 30, 30));
        WritePicture(dir.File("pictures/b.jpg"), ShadedPicture(40, 20, 30, 30, 200));
        const CliResult added = RunCli({"add", "--databases", dir.File("db"), "--name", "r", "--from",
                                        dir.File("pictures"), "--resolution", c.resolution, "--quiet"});
        ASSERT_EQ(added.status, 0) << Describe(added);
        EXPECT_EQ(IndexTiles(dir.File("db/r")), c.tiles);
        // The first record of the index, decoded from the kRecord bytes after the 30-byte start;
        // its DataOffset and DataSize locate that tile's JPEG in the data file.
        const IndexRecord first = DecodeIndexRecord(ReadFileRange(dir.File("db/r.idx"), 30, kRecord).data());
        const std::vector<uint8_t> jpeg = ReadTileJpeg(
            dir.File("db/r"), static_cast<int32_t>(first.DataOffset), static_cast<int32_t>(first.DataSize));
        int width = 0;
        int height = 0;
        ReadJpegSize(jpeg.data(), jpeg.size(), width, height, "tile");
        // The 100 × 100 picture is stored at S × S: 50, 60 or 100 on each side.
        EXPECT_EQ(width, c.storedWidth);
        EXPECT_EQ(height, c.storedWidth);
    }
}

TEST(CliAddTest, NameIsCleanedAndProgressFollowsQuiet) {
    testing::TestSession session;
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    WriteTilePictures(dir.File("pictures/"), 2);
    // ':', '/' and '?' are taken out of the name, so the files become Urlaub2024.idx and
    // Urlaub2024.dat.
    const CliResult added = RunCli({"add", "--databases", dir.File("db"), "--name", "Ur:laub/2024?", "--from",
                                    dir.File("pictures"), "--resolution", "50"});
    ASSERT_EQ(added.status, 0) << Describe(added);
    EXPECT_TRUE(FileExists(dir.File("db/Urlaub2024.idx")));
    EXPECT_TRUE(FileExists(dir.File("db/Urlaub2024.dat")));
    // Not a terminal: one line per label, in the language file's words.
    EXPECT_NE(added.err.find(GetLanguageWord(session.messages, "GaugeMessages", "SearchForPictures") + "\n"),
              std::string::npos)
        << added.err;

    // --quiet leaves stderr empty, while stdout still holds one line per tile: two here.
    const CliResult quiet = RunCli({"list", "--databases", dir.File("db"), "Urlaub2024", "--quiet"});
    ASSERT_EQ(quiet.status, 0) << Describe(quiet);
    EXPECT_EQ(quiet.err, "");
    EXPECT_EQ(SplitLines(quiet.out).size(), 2u);

    // The summary stays one line, whatever the name holds, escaped as list shows names.
    const CliResult lines = RunCli({"add", "--databases", dir.File("db"), "--name", "two\nlines", "--from",
                                    dir.File("pictures"), "--resolution", "50", "--quiet"});
    ASSERT_EQ(lines.status, 0) << Describe(lines);
    EXPECT_EQ(lines.out, "two\\nlines: 2 tiles added (2 in all)\n");
    EXPECT_TRUE(FileExists(dir.File("db/two\nlines.idx")));
}

TEST(CliAddTest, AFailedAddPrintsTheTilesStoredBeforeTheError) {
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    for (int i = 0; i < 3; ++i)
        WritePicture(dir.File("pictures/p" + std::to_string(i) + ".jpg"),
                     ShadedPicture(400, 300, 60 * i, 90, 30));
    // The data file of the first two tiles, measured by adding them alone.
    std::filesystem::create_directories(dir.File("two"));
    // The first two pictures copied alone into "two", so a probe add can measure how large the
    // data file of exactly those tiles is.
    for (int i = 0; i < 2; ++i) {
        const std::string name = "p" + std::to_string(i) + ".jpg";
        std::filesystem::copy_file(dir.File("pictures/" + name), dir.File("two/" + name));
    }
    ASSERT_EQ(
        RunCli({"add", "--databases", dir.File("probe"), "--name", "t", "--from", dir.File("two"), "--quiet"})
            .status,
        0);
    // The size the limit is built on: the real add must stop writing its data file at this point.
    const int64_t twoTiles = FileSize(dir.File("probe/t.dat"));
    ASSERT_GT(twoTiles, 30 + 3 * kRecord);  // the index never reaches the limit

    // A disk that is full after two tiles: files may not grow past them (inherited by the child).
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // With SIGXFSZ ignored, a write past the file size limit fails with an error instead of ending
    // the process; an ignored signal stays ignored in the executed child.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit full = saved;
    // 100 bytes of room past the two tiles: the third tile's write fails there, as the output
    // expected below shows.
    full.rlim_cur = static_cast<rlim_t>(twoTiles + 100);
    ::setrlimit(RLIMIT_FSIZE, &full);
    // Runs while the limit and the ignored signal are in force; both are put back right after so
    // later tests can write freely.
    const CliResult result = RunCli(
        {"add", "--databases", dir.File("db"), "--name", "tiles", "--from", dir.File("pictures"), "--quiet"});
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result.status, 1) << Describe(result);
    // The two tiles stored before the error are still reported on stdout, with exit status 1.
    EXPECT_EQ(result.out, "tiles: 2 tiles added (2 in all)\n");
    EXPECT_EQ(result.err.rfind("pixadra-cli: Cannot write to \"" + dir.File("db/tiles.dat") + "\"", 0), 0u)
        << result.err;
    // The data file ends exactly where the two tiles end: the partial third tile's bytes are not
    // kept.
    EXPECT_EQ(FileSize(dir.File("db/tiles.dat")), twoTiles);
    // The index holds only the two tiles that were written completely.
    EXPECT_EQ(IndexTiles(dir.File("db/tiles")), 2);
}

TEST(CliListTest, OldDatabasesAreMarkedAndIndexesPadded) {
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    WriteTilePictures(dir.File("pictures/"), 11);
    ASSERT_EQ(RunCli({"add", "--databases", dir.File("db"), "--name", "eleven", "--from",
                      dir.File("pictures"), "--resolution", "50", "--quiet"})
                  .status,
              0);
    // An index with other format numbers, and one that begins with no header at all.
    std::string older = std::string(1, '\x0D') + "MIDXDATHEADER" + std::string(16, '\0');
    older[18] = 2;
    WriteFile(dir.File("db/Older.idx"), older);
    WriteFile(dir.File("db/Older.dat"), "x");
    // A record's worth of zeros after 30 zero bytes: the size of a one-tile index but with no
    // header in it.
    WriteFile(dir.File("db/Ancient.idx"), std::string(30 + kRecord, '\0'));
    WriteFile(dir.File("db/Ancient.dat"), "x");

    const CliResult folder = RunCli({"list", "--databases", dir.File("db")});
    ASSERT_EQ(folder.status, 0) << Describe(folder);
    // A sound database shows its count; the other two show "old" and "damaged" in place of a
    // count.
    EXPECT_EQ(folder.out, "eleven\t11 tiles\nOlder\told\nAncient\tdamaged\n");

    const CliResult tiles = RunCli({"list", "--databases", dir.File("db"), "eleven"});
    ASSERT_EQ(tiles.status, 0) << Describe(tiles);
    const std::vector<std::string> lines = SplitLines(tiles.out);
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[0],
              "00   -   " + dir.File("pictures/tile00.jpg") + "\t" + dir.File("pictures/tile00.jpg"));
    // Eleven tiles need two digits, so indexes are zero-padded: "00" for the first and "10" for
    // the last.
    EXPECT_EQ(lines[10].substr(0, 9), "10   -   ");

    const CliResult old = RunCli({"list", "--databases", dir.File("db"), "Older"});
    EXPECT_EQ(old.status, 1) << Describe(old);
    EXPECT_NE(old.err.find("\"Older\" in \"" + dir.File("db/") + "\" has an index of an older format"),
              std::string::npos)
        << old.err;
    // Both commands must name the headerless index damaged, and neither may call it older.
    for (const char* command : {"list", "add"}) {
        std::vector<std::string> args{command, "--databases", dir.File("db")};
        if (std::string(command) == "list") {
            args.push_back("Ancient");
        } else {
            args.insert(args.end(), {"--name", "Ancient", "--from", dir.File("pictures")});
        }
        const CliResult damaged = RunCli(args);
        EXPECT_EQ(damaged.status, 1) << Describe(damaged);
        EXPECT_NE(damaged.err.find("\"Ancient\" in \"" + dir.File("db/") + "\" has a damaged index"),
                  std::string::npos)
            << damaged.err;
        // "damaged" must not be reported as an older format, which is the "Older" case's message.
        EXPECT_EQ(damaged.err.find("older"), std::string::npos) << damaged.err;
    }
}

// File names with a newline, a tab, a backslash, a control character or bytes that are not UTF-8
// stay on their tile's one line, escaped as `ls -b` does; valid UTF-8 shows as it is.
TEST(CliListTest, EveryTileIsOneLineWhateverBytesItsFileNameHolds) {
    struct NameCase {
        std::string name;
        std::string shown;
    };
    const NameCase cases[] = {
        {"two\nlines.jpg", "two\\nlines.jpg"},
        {"tab\there.jpg", "tab\\there.jpg"},
        {"back\\slash.jpg", "back\\\\slash.jpg"},
        {"bell\a.jpg", "bell\\007.jpg"},
        {"caf\xE9.jpg", "caf\\351.jpg"},                                   // Latin-1, not UTF-8
        {"cut\xC3.jpg", "cut\\303.jpg"},                                   // a UTF-8 character cut short
        {"c1\xC2\x85.jpg", "c1\\302\\205.jpg"},                            // U+0085, next line
        {"K\xC3\xA4se \xE2\x82\xAC.jpg", "K\xC3\xA4se \xE2\x82\xAC.jpg"},  // "Käse €" stays
    };
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    // Each picture gets its own shade, from 0 to 140 red and 200 down to 60 green.
    int colour = 0;
    for (const NameCase& c : cases) {
        WritePicture(dir.File("pictures/" + c.name),
                     ShadedPicture(64, 48, 20 * colour, 200 - 20 * colour, 90));
        ++colour;
    }
    // All eight names are stored in one database, so each tile's line is checked among the others.
    ASSERT_EQ(RunCli(AddArgs(dir, dir.File("pictures"), {"--quiet"})).status, 0);

    const CliResult tiles = RunCli({"list", "--databases", dir.File("db"), "tiles"});
    ASSERT_EQ(tiles.status, 0) << Describe(tiles);
    const std::vector<std::string> lines = SplitLines(tiles.out);
    // Exactly one line per tile: any raw newline in a name would have split a line and changed
    // this count.
    ASSERT_EQ(lines.size(), std::size(cases)) << tiles.out;
    for (const NameCase& c : cases) {
        // Without a description the source is the path too: "N   -   PATH<TAB>PATH".
        const std::string path = dir.File("pictures/" + c.shown);
        int found = 0;
        // Counts the lines ending with this escaped path twice; exactly one must match, so each
        // name appears once and intact.
        for (const std::string& line : lines) found += line.ends_with("   -   " + path + "\t" + path);
        EXPECT_EQ(found, 1) << c.shown << " in\n" << tiles.out;
    }
}

}  // namespace
}  // namespace pixadra::testing
