/*
 * Tests loading the language file and reading words from it. It covers case-blind lookup of
 * section and key, trimming and #13#10 expansion, and the error dialog plus the "#ERROR#" result
 * for a missing word. It also covers the search for the file beside the executable or in the
 * installed data folder, and the helpers FormatPattern and GetField. The fixture writes text to a
 * temporary Default.lang and loads it into its own Messages, so each test sees only the words it
 * wrote. ScriptedDialogs records the dialogs a lookup raises, and the tests read those records.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "support/Dialogs.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Text.h"
namespace pixadra {
namespace {

using testing::ScriptedDialogs;
using testing::TempFolder;

// Loads `text` as the language file of the test's own messages.
class LanguageFileFixture : public ::testing::Test {
  protected:
    // Use must run before any lookup; the ASSERT ends the test if the file does not load.
    void Use(const std::string& text) {
        const std::string path = folder_.File("Default.lang");
        testing::WriteFile(path, text);
        ASSERT_TRUE(LoadLanguageFileFrom(messages_, path));
    }
    TempFolder folder_;
    Messages messages_;
};

// These [Const] words give the error dialog its title and button captions, which the missing-word
// tests compare against.
constexpr const char* kConst =
    "[Const]\nOK=OK\nYes=Ja\nNo=Nein\nCancel=Abbrechen\ndlg_error=Fehler\ndlg_warning=Warnung\n"
    "dlg_information=Info\ndlg_confirmation=Frage\n";

TEST_F(LanguageFileFixture, WordsAreTrimmedAndLineBreaksExpanded) {
    // The line starting with ";" is a comment, so it yields no key even though it contains "=".
    Use(std::string(kConst) +
        "[messages]\n"
        "; a comment=not a key\n"
        "Two=first#13#10second\n"
        "Padded=  \t spaced out \t \n"
        "Eq=a=b\n");
    // Each "#13#10" becomes a carriage return followed by a line feed.
    EXPECT_EQ(GetLanguageWord(messages_, "Messages", "Two"), "first\r\nsecond");
    // Section and key match regardless of case: "MESSAGES" finds [messages] and "padded" finds
    // Padded; the spaces and tabs around the value are removed.
    EXPECT_EQ(GetLanguageWord(messages_, "MESSAGES", "padded"), "spaced out");
    EXPECT_EQ(GetLanguageWord(messages_, "Messages", "Eq"), "a=b");  // the key ends at the first "="
}

TEST_F(LanguageFileFixture, MissingWordComplainsOnceAndReadsError) {
    Use(std::string(kConst) + "[Messages]\nPresent=#ERROR#\n");
    // A key whose value is literally "#ERROR#" is handled like an absent key, with the same single
    // dialog.
    for (const char* key : {"Absent", "Present"}) {
        // A fresh recorder per key, so requests counts the dialogs of this one lookup only.
        ScriptedDialogs dialogs(messages_);
        EXPECT_EQ(GetLanguageWord(messages_, "Messages", key), "#ERROR#") << key;
        ASSERT_EQ(dialogs.requests.size(), 1u) << key;
        EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogs.requests[0].text,
                  std::string("Language word for \"Messages\",\"") + key + "\" not found !");
        // The title is the dlg_error word "Fehler" followed by the program name and version.
        EXPECT_EQ(dialogs.requests[0].title, "Fehler - Pixadra 4.1.0");
    }
}

TEST_F(LanguageFileFixture, MissingDialogWordDoesNotRecurse) {
    // Only Yes is present, so the words for the error dialog's title and buttons are missing as
    // well.
    Use("[Const]\nYes=Ja\n");
    ScriptedDialogs dialogs(messages_);
    EXPECT_EQ(GetLanguageWord(messages_, "Messages", "Absent"), "#ERROR#");
    // Looking up those missing dialog words must not open further dialogs.
    EXPECT_EQ(dialogs.requests.size(), 1u);
    EXPECT_FALSE(dialogs.plainMessages.empty());  // the missing dialog words are reported plainly
}

TEST_F(LanguageFileFixture, KeysKeepFileOrder) {
    Use("[Components]\nzeta=1\nAlpha=2\nlabel_welcome_1=3\n");
    // The check uses IniFile directly, on the same text that Use loaded.
    IniFile ini = IniFile::Parse("[Components]\nzeta=1\nAlpha=2\nlabel_welcome_1=3\n");
    // The section is found as "components" despite its capital letter, and the keys come back in
    // file order rather than sorted.
    EXPECT_EQ(ini.Keys("components"), (std::vector<std::string>{"zeta", "Alpha", "label_welcome_1"}));
}

TEST(LanguageFileTest, Windows1252FileIsReadAsUtf8) {
    // \xF6 is ö in Windows-1252 and is not valid UTF-8 on its own, so Parse converts it into the
    // two UTF-8 bytes C3 B6.
    IniFile ini = IniFile::Parse("[Const]\nDeleted=Gel\xF6scht\n");
    EXPECT_EQ(ini.Value("Const", "Deleted").value(), "Gel\xC3\xB6scht");
}

// This test reads the real shipped file, so it needs the build to place Default.lang beside the
// test executable.
TEST(LanguageFileTest, ShippedFileIsBesideTheExecutable) {
    Messages messages;
    ASSERT_TRUE(LoadLanguageFile(messages)) << LanguageFilePath();
    EXPECT_EQ(GetLanguageWord(messages, "Const", "Next"), "Weiter");
    EXPECT_EQ(FatalLanguageFileMessage("/x/Default.lang"),
              "Fatal Error - LanguageFile \"/x/Default.lang\" not found. Exiting program.");
}

// An installed program has no language file beside it in bin/; it finds the one in
// share/pixadra/. A file beside the executable wins, as in the build folder.
TEST(LanguageFileTest, FoundBesideTheExecutableOrInTheInstalledDataFolder) {
    struct Case {
        const char* name;
        bool beside;
        bool installed;
        const char* expected;  // relative to the prefix
    };
    const Case cases[] = {
        {"beside only", true, false, "bin/Default.lang"},
        {"installed only", false, true, "share/pixadra/Default.lang"},
        {"both: beside wins", true, true, "bin/Default.lang"},
        {"neither: the place beside", false, false, "bin/Default.lang"},
    };
    // Each case gets a fresh prefix, so files from an earlier case cannot decide a later one.
    for (const Case& c : cases) {
        TempFolder prefix;
        ASSERT_TRUE(CreateFolders(prefix.File("bin")));
        ASSERT_TRUE(CreateFolders(prefix.File("share/pixadra")));
        if (c.beside) testing::WriteFile(prefix.File("bin/Default.lang"), "[Const]\n");
        if (c.installed) testing::WriteFile(prefix.File("share/pixadra/Default.lang"), "[Const]\n");
        // The executable folder ends in "bin/", and the installed file is looked for in
        // share/pixadra next to that bin.
        EXPECT_EQ(FindLanguageFile(prefix.File("bin/")), prefix.File(c.expected)) << c.name;
    }
    // A folder of that name is not a language file.
    TempFolder prefix;
    // A folder named Default.lang beside the executable is passed over, and the installed file is
    // found instead.
    ASSERT_TRUE(CreateFolders(prefix.File("bin/Default.lang")));
    ASSERT_TRUE(CreateFolders(prefix.File("share/pixadra")));
    testing::WriteFile(prefix.File("share/pixadra/Default.lang"), "[Const]\n");
    EXPECT_EQ(FindLanguageFile(prefix.File("bin/")), prefix.File("share/pixadra/Default.lang"));
}

TEST(LanguageFileTest, FatalMessageNamesEveryPlaceLookedAt) {
    // The candidates come in search order, beside the executable first.
    EXPECT_EQ(LanguageFileCandidates("/opt/pixadra/bin/"),
              (std::vector<std::string>{"/opt/pixadra/bin/Default.lang",
                                        "/opt/pixadra/share/pixadra/Default.lang"}));
    // With two candidates, the message joins them with "or".
    EXPECT_EQ(FatalLanguageFileMessage(LanguageFileCandidates("/usr/bin/")),
              "Fatal Error - LanguageFile \"/usr/bin/Default.lang\" or \"/usr/share/pixadra/Default.lang\" "
              "not found. "
              "Exiting program.");
}

TEST(FormatPatternTest, FillsPlaceholdersInOrder) {
    // Placeholders are filled left to right: an extra argument is dropped, and a placeholder with
    // no argument becomes empty.
    EXPECT_EQ(FormatPattern("%s von %s (%s)", {"1", "2", "3,5"}), "1 von 2 (3,5)");
    EXPECT_EQ(FormatPattern("no args", {"x"}), "no args");
    EXPECT_EQ(FormatPattern("%s and %s", {"one"}), "one and ");
}

TEST(GetFieldTest, SplitsAtSeparator) {
    struct Case {
        const char* text;
        char separator;
        int n;
        const char* field;
    } cases[] = {
        {"a;b", ';', 1, "a"},
        {"a;b", ';', 2, "b"},
        {"a;b", ';', 3, ""},
        {"Label_Welcome_1", '_', 1, "Label"},
        {"plain", ';', 1, "plain"},
        {"", ';', 1, ""},
        {"dog.png;Rex;2003", ';', 2, "Rex"},
        {"cat.gif", ';', 2, ""},
        {"a;", ';', 2, ""},
    };
    for (const auto& c : cases) {
        // Fields count from 1; asking past the last field, or for the empty field after a trailing
        // separator, gives "".
        EXPECT_EQ(GetField(c.text, c.separator, c.n), c.field) << c.text << " #" << c.n;
    }
}

}  // namespace
}  // namespace pixadra
