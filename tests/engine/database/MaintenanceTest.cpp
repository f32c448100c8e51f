/*
 * Tests how databases are deleted and found on disk, each one a set of .idx, .dat and optional
 * .idx~ files that share one base path. Helpers build such a set in a temporary folder and check
 * whether any of its files remain. Scripted dialogs give their queued answers in order and record
 * every question asked, so each case checks both the files left behind and the exact sequence of
 * questions.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "engine/IndexBytes.h"
#include "engine/database/Maintenance.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/SystemInfo.h"

namespace pixadra {
namespace {

using testing::HandHeader;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::WriteFile;

// The header written into the index decides whether the database counts as current, old or
// damaged; with backup, the same index is also written as .idx~.
void MakeDatabase(const std::string& path, const std::string& header, bool backup = false) {
    WriteFile(path + ".idx", header);
    WriteFile(path + ".dat", "data");
    if (backup) WriteFile(path + ".idx~", header);
}

// True while even one of the three files remains, so a half-deleted database still counts as
// present.
bool AnyFileOf(const std::string& path) {
    return FileExists(path + ".idx") || FileExists(path + ".dat") || FileExists(path + ".idx~");
}

TEST(DeleteDataBase, DeletesOnlyAfterYes) {
    testing::TestSession session;
    struct Case {
        bool ask;
        ModalResult answer;
        bool deleted;
    };
    // With ask false, no dialog is shown and the files go; with ask true, only Yes deletes, and No
    // or a closed dialog both keep every file.
    const Case cases[] = {
        {true, ModalResult::Yes, true},
        {true, ModalResult::No, false},
        {true, ModalResult::Cancel, false},  // dialog closed
        {false, ModalResult::None, true},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string db = folder.File("My Tiles");
        MakeDatabase(db, HandHeader(), true);
        ScriptedDialogs dialogs{session.messages};
        dialogs.Answer(c.answer);
        EXPECT_EQ(DeleteDataBase(session.messages, db, c.ask), c.deleted);
        EXPECT_EQ(AnyFileOf(db), !c.deleted);
        if (c.ask) {
            ASSERT_EQ(dialogs.requests.size(), 1u);
            EXPECT_EQ(dialogs.requests[0].text,
                      FormatLanguageWord(session.messages, "Messages", "ConfirmDatabaseDel", {"My Tiles"}));
            EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Confirmation);
            EXPECT_EQ(dialogs.requests[0].buttons.size(), 2u);
        } else {
            EXPECT_TRUE(dialogs.requests.empty());
        }
    }
}

// Only the .dat exists, yet the call reports success: files that are already missing are not
// treated as a failure.
TEST(DeleteDataBase, MissingFilesStillCountAsDeleted) {
    testing::TestSession session;
    TempFolder folder;
    WriteFile(folder.File("half.dat"), "d");
    EXPECT_TRUE(DeleteDataBase(session.messages, folder.File("half"), false));
    EXPECT_FALSE(AnyFileOf(folder.File("half")));
}

TEST(OfferOldDataBases, OneQuestionForAllThenOnePerDatabase) {
    testing::TestSession session;
    TempFolder folder;
    MakeDatabase(folder.File("current"), HandHeader());
    MakeDatabase(folder.File("old b"), HandHeader(1, 2), true);
    MakeDatabase(folder.File("Old a"), HandHeader(2, 1));
    MakeDatabase(folder.File("cut"), std::string(12, 'x'));  // no header: damaged, not old
    const std::string oldQuestion =
        FormatLanguageWord(session.messages, "Messages", "OldDataBases", {"\r\n    - Old a\r\n    - old b"});
    const std::string damagedQuestion =
        FormatLanguageWord(session.messages, "Messages", "DamagedDataBases", {"\r\n    - cut"});
    const auto confirm = [&session](const char* name) {
        return FormatLanguageWord(session.messages, "Messages", "ConfirmDatabaseDel", {name});
    };
    struct Case {
        std::vector<ModalResult> answers;
        std::vector<std::string> questions;
        bool aGone, bGone, cutGone;
    };
    // The folder is shared, so the second case starts from what the first left. Case one refuses
    // both group questions, so nothing is asked per database. Case two answers Yes to the old
    // group, then No for Old a and Yes for old b, then Yes to the damaged group and Yes for cut.
    const Case cases[] = {
        {{ModalResult::No, ModalResult::No}, {oldQuestion, damagedQuestion}, false, false, false},
        {{ModalResult::Yes, ModalResult::No, ModalResult::Yes, ModalResult::Yes, ModalResult::Yes},
         {oldQuestion, confirm("Old a"), confirm("old b"), damagedQuestion, confirm("cut")},
         false,
         true,
         true},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs{session.messages};
        for (ModalResult answer : c.answers) dialogs.Answer(answer);
        // The last character of Path() is dropped here, while NoOldDatabasesNoQuestion passes
        // Path() whole, so both forms of the folder are exercised.
        OfferOldDataBases(session.messages, folder.Path().substr(0, folder.Path().size() - 1));
        std::vector<std::string> asked;
        for (const DialogRequest& request : dialogs.requests) {
            asked.push_back(request.text);
            EXPECT_EQ(request.enterResult, ModalResult::No) << request.text;  // Enter deletes nothing
        }
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(AnyFileOf(folder.File("Old a")), !c.aGone);
        EXPECT_EQ(AnyFileOf(folder.File("old b")), !c.bGone);
        EXPECT_EQ(AnyFileOf(folder.File("cut")), !c.cutGone);
        // The current database is never offered, whatever the answers.
        EXPECT_TRUE(FileExists(folder.File("current.idx")));
    }
}

TEST(OfferOldDataBases, NoOldDatabasesNoQuestion) {
    testing::TestSession session;
    TempFolder folder;
    MakeDatabase(folder.File("current"), HandHeader());
    ScriptedDialogs dialogs{session.messages};
    OfferOldDataBases(session.messages, folder.Path());
    EXPECT_TRUE(dialogs.requests.empty());
}

TEST(ProgramFolderHasDataBases, LooksForValidDatabasesBesideTheExecutable) {
    // The process id keeps the name apart from other runs. The executable's folder may already
    // hold databases, so the result is compared with before rather than with false.
    const std::string db = ExecutableFolder() + "pixadra-test-" + std::to_string(::getpid());
    struct Removal {
        std::string path;
        // The guard removes the files even when a failed assertion ends the test early.
        ~Removal() { DeleteDataBase(Messages{}, path, false); }
    } removal{db};
    const bool before = ProgramFolderHasDataBases();
    MakeDatabase(db, HandHeader(1, 2));
    EXPECT_EQ(ProgramFolderHasDataBases(), before);  // an old one does not count
    MakeDatabase(db, HandHeader());
    EXPECT_TRUE(ProgramFolderHasDataBases());
}

}  // namespace
}  // namespace pixadra
