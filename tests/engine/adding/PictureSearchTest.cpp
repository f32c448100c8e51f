/*
 * Tests two steps of adding: SearchPictureFiles, which appends picture paths from a folder to a
 * list, and SyncDataBase, which loads a database into the session and drops from a list each path
 * that a stored tile already accounts for. The sync tests build tiny hand-made databases and check
 * the edited list, which tiles were used up, the progress reported and what happens when the files
 * are missing. SlowSync is a plain reference walk that randomised cases are compared against.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "common/TestSupport.h"
#include "engine/IndexBytes.h"
#include "engine/adding/PictureSearch.h"
#include "engine/database/IndexLoading.h"
#include "support/Errors.h"
#include "support/Language.h"
namespace pixadra {
namespace {

using testing::HandHeader;
using testing::HandRecord;
using testing::HandSignature;
using testing::ProgressRecorder;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::WriteFile;

TEST(SearchPictureFiles, FolderFirstThenSubfoldersDepthFirst) {
    TempFolder folder;
    const std::string root = folder.Path();
    // Besides the hidden file at the top, which is found, nothing is found inside folders whose
    // names start with a dot.
    for (const char* dir : {"b sub", "A sub", "A sub/deeper", ".thumbs", "b sub/.hidden", "empty"}) {
        std::filesystem::create_directories(root + dir);
    }
    // No file holds a real picture, so the expected lists show the choice is made by name alone:
    // the case of an extension doesn't matter, while .jpe, .psd, .bak and names without an
    // extension are left out.
    for (const char* file : {"photo.JpEg",  "a.png",         "C.GIF",
                             "d.hpi",       "e.bmp",         ".hidden.jpg",
                             "photo.jpe",   "photo.tif",     "photo.jpg.bak",
                             "noext",       "f.WebP",        "g.heic",
                             "h.AVIF",      "i.TIFF",        "j.heif",
                             "photo.psd",   "A sub/z.jpg",   "A sub/deeper/y.JPG",
                             "b sub/x.jpg", ".thumbs/t.jpg", "b sub/.hidden/h.jpg"}) {
        WriteFile(root + file, "x");
    }
    struct Case {
        bool recursive;
        std::vector<std::string> found;
    };
    // Within a folder, names sort without regard to case. A folder's own files come before its
    // subfolders, and "A sub/z.jpg" comes before "A sub/deeper/y.JPG".
    const Case cases[] = {
        {false,
         {".hidden.jpg", "a.png", "C.GIF", "d.hpi", "e.bmp", "f.WebP", "g.heic", "h.AVIF", "i.TIFF", "j.heif",
          "photo.JpEg", "photo.tif"}},
        {true,
         {".hidden.jpg", "a.png", "C.GIF", "d.hpi", "e.bmp", "f.WebP", "g.heic", "h.AVIF", "i.TIFF", "j.heif",
          "photo.JpEg", "photo.tif", "A sub/z.jpg", "A sub/deeper/y.JPG", "b sub/x.jpg"}},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty list shows that the search appends and keeps what was there.
        std::vector<std::string> list{"kept"};
        // The root goes in without its trailing separator, yet each expected path is root plus
        // name, so exactly one separator is added.
        SearchPictureFiles(root.substr(0, root.size() - 1), list, c.recursive);
        std::vector<std::string> expected{"kept"};
        for (const std::string& name : c.found) expected.push_back(root + name);
        EXPECT_EQ(list, expected) << c.recursive;
    }
}

TEST(SearchPictureFiles, LinkedFoldersAreSearchedOnce) {
    TempFolder folder;
    std::filesystem::create_directories(folder.File("a"));
    WriteFile(folder.File("a/p.jpg"), "x");
    // "a/loop" leads back to the top and "b" leads to "a", so following links would reach p.jpg
    // several times or forever; it must be listed once.
    std::filesystem::create_directory_symlink(folder.Path(), folder.File("a/loop"));
    std::filesystem::create_directory_symlink(folder.File("a"), folder.File("b"));
    std::vector<std::string> list;
    SearchPictureFiles(folder.Path(), list, true);
    EXPECT_EQ(list, std::vector<std::string>{folder.File("a/p.jpg")});
}

class SyncTest : public ::testing::Test {
  protected:
    testing::TestSession session;

    // Writes one record per name, each with the same signatures, offset 0 and size 1, plus a
    // one-byte data file, and returns the path without an extension.
    std::string Database(const std::vector<std::string>& names) {
        std::string index = HandHeader();
        for (const std::string& name : names) {
            index += HandRecord(0, 1, HandSignature(0), HandSignature(0), HandSignature(0), "s", name);
        }
        WriteFile(folder.File("db.idx"), index);
        WriteFile(folder.File("db.dat"), "d");
        return folder.File("db");
    }

    TempFolder folder;
};

// The walk as described: for each path, the first non-empty tile of the same name, byte for
// byte, goes.
std::vector<std::string> SlowSync(std::vector<std::string> stored, const std::vector<std::string>& paths,
                                  std::vector<bool>& emptied) {
    // emptied marks the stored entries already used. Each path uses at most one matching unused
    // entry, the earliest, and a path that finds none is kept, in its original order.
    emptied.assign(stored.size(), false);
    std::vector<std::string> kept;
    for (const std::string& path : paths) {
        bool found = false;
        for (std::size_t i = 0; i < stored.size() && !found; ++i) {
            if (!emptied[i] && stored[i] == path) emptied[i] = found = true;
        }
        if (!found) kept.push_back(path);
    }
    return kept;
}

TEST_F(SyncTest, EachStoredTileAccountsForOneFoundPath) {
    // The index keeps the first 200 bytes of a path, never half a UTF-8 character.
    const std::string dir = "/p/" + std::string(190, 'd') + "/";  // 194 bytes
    const std::string beforeUmlaut = "/p/" + std::string(196, 'd');
    struct Case {
        std::vector<std::string> stored;
        std::vector<std::string> found;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{"/p/a.jpg", "/p/b.jpg"}, {"/p/a.jpg", "/p/c.jpg", "/p/b.jpg"}, {"/p/c.jpg"}},
        {{"/p/a.jpg"}, {"/p/a.jpg", "/p/a.jpg"}, {"/p/a.jpg"}},    // one tile, two finds
        {{"/p/a.jpg", "/p/a.jpg"}, {"/p/a.jpg", "/p/a.jpg"}, {}},  // two tiles, two finds
        {{"/q/a.jpg"}, {"/p/a.jpg"}, {"/p/a.jpg"}},                // another folder is new
        // Linux tells names apart by their bytes: another case is another file.
        {{"/p/a.jpg"}, {"/p/A.jpg", "/p/a.jpg"}, {"/p/A.jpg"}},
        {{"/p/a.jpg", "/p/A.jpg"}, {"/p/a.JPG", "/p/a.jpg"}, {"/p/a.JPG"}},
        {{"/p/\xC3\xA4.jpg"}, {"/p/\xC3\x84.jpg"}, {"/p/\xC3\x84.jpg"}},
        {{"/Trip/a.jpg"}, {"/trip/a.jpg"}, {"/trip/a.jpg"}},
        {{}, {"/p/a.jpg"}, {"/p/a.jpg"}},
        {{dir + "one.jp"}, {dir + "one.jpg"}, {}},
        {{beforeUmlaut}, {beforeUmlaut + "\xC3\xA4.jpg"}, {}},
        {{dir + "one.jp"}, {dir + "two.jpg"}, {dir + "two.jpg"}},
        // Alike in their first 200 bytes: the tile stands for the first one found.
        {{dir + "one.jp"}, {dir + "one.jpeg", dir + "one.jpg"}, {dir + "one.jpg"}},
        {{dir + "one.jp", dir + "one.jp"}, {dir + "one.jpeg", dir + "one.jpg"}, {}},
    };
    for (const Case& c : cases) {
        const std::string db = Database(c.stored);
        std::vector<std::string> list = c.found;
        // The list is edited in place, leaving only the paths that no tile matched.
        SyncDataBase(session, db, list);
        EXPECT_EQ(list, c.kept) << (c.found.empty() ? "" : c.found.front());
    }
}

TEST_F(SyncTest, SameResultAsTheOneByOneWalk) {
    // The fixed seed keeps the 30 rounds repeatable, and the six names, which differ only in case
    // or folder, make duplicates and near misses common.
    std::mt19937 rng(7);
    const char* names[] = {"/p/a.jpg", "/p/A.jpg", "/p/b.jpg", "/p/B.JPG", "/p/c.png", "/q/a.jpg"};
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> stored, found;
        for (int i = static_cast<int>(rng() % 12); i > 0; --i) stored.push_back(names[rng() % 6]);
        for (int i = static_cast<int>(rng() % 12); i > 0; --i) found.push_back(names[rng() % 6]);
        std::vector<bool> emptied;
        const std::vector<std::string> expected = SlowSync(stored, found, emptied);

        const std::string db = Database(stored);
        std::vector<std::string> list = found;
        SyncDataBase(session, db, list);
        EXPECT_EQ(list, expected) << round;
        // After a sync there is one slot per stored record, and a slot is null exactly when its
        // tile was used up by a found path.
        ASSERT_EQ(session.tiles.size(), stored.size());
        for (std::size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(!session.tiles[i], static_cast<bool>(emptied[i])) << round << " entry " << i;
        }
    }
}

TEST_F(SyncTest, ProgressAndMissingDatabase) {
    const std::string db = Database({"/p/a.jpg", "/p/b.jpg"});
    std::vector<std::string> list{"/p/a.jpg", "/p/x.jpg", "/p/y.jpg", "/p/b.jpg"};
    ProgressRecorder recorder;
    SyncDataBase(session, db, list, recorder.Outputs());
    EXPECT_EQ(recorder.labels,
              (std::vector<std::string>{
                  FormatLanguageWord(session.messages, "GaugeMessages", "LoadDataBase", {"db", "2"}), "",
                  GetLanguageWord(session.messages, "GaugeMessages", "SyncDataBase"), ""}));
    // Loading 2 records reports 0, 50 and 100 and then resets to 0. Syncing 4 paths steps by 25
    // from 0 to 100 and then resets. Each label is followed by an empty one that clears it.
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 50, 100, 0, 0, 25, 50, 75, 100, 0}));

    std::vector<std::string> untouched{"/p/a.jpg"};
    // A database with no files throws FileError before the list is changed.
    EXPECT_THROW(SyncDataBase(session, folder.File("none"), untouched), FileError);
    EXPECT_EQ(untouched, std::vector<std::string>{"/p/a.jpg"});
}

}  // namespace
}  // namespace pixadra
