/*
 * Checks ShowLanguageDialog through ScriptedDialogs, which records each request made on the
 * session's messages and returns the answer it was given. The tests cover which buttons each set
 * shows and what Enter, Escape and closing answer, and the title and captions taken from the
 * loaded words. They also cover the section, key and arguments a worded message carries on its
 * request, and that a code naming no set shows nothing and answers None.
 */
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "support/Dialogs.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// Each case lists its buttons' results left to right. Enter and Escape give None where the set has
// no button for them: for example, Cancel alone has no Enter result and Yes alone has no Escape
// result.
TEST(ShowLanguageDialogTest, ButtonSetsCaptionsAndKeys) {
    struct Case {
        DialogButtons set;
        std::vector<ModalResult> results;  // in dialog order
        ModalResult enter;
        ModalResult escape;
    } cases[] = {
        {DialogButtons::Ok, {ModalResult::Ok}, ModalResult::Ok, ModalResult::Ok},
        {DialogButtons::Cancel, {ModalResult::Cancel}, ModalResult::None, ModalResult::Cancel},
        {DialogButtons::Yes, {ModalResult::Yes}, ModalResult::Yes, ModalResult::None},
        {DialogButtons::No, {ModalResult::No}, ModalResult::None, ModalResult::No},
        {DialogButtons::OkCancel,
         {ModalResult::Ok, ModalResult::Cancel},
         ModalResult::Ok,
         ModalResult::Cancel},
        {DialogButtons::YesNo, {ModalResult::Yes, ModalResult::No}, ModalResult::Yes, ModalResult::No},
        {DialogButtons::YesCancel,
         {ModalResult::Yes, ModalResult::Cancel},
         ModalResult::Yes,
         ModalResult::Cancel},
        {DialogButtons::YesNoCancel,
         {ModalResult::Yes, ModalResult::No, ModalResult::Cancel},
         ModalResult::Yes,
         ModalResult::Cancel},
    };
    // The sets' codes are the sums of their buttons, as stored settings and callers had them.
    EXPECT_EQ(static_cast<int>(DialogButtons::YesNoCancel), 1 + 2 + 8);
    // Cancel is 8 in both sums, so Ok is 4, and Yes and No take 1 and 2 between them.
    EXPECT_EQ(static_cast<int>(DialogButtons::OkCancel), 4 + 8);
    for (const auto& c : cases) {
        // A fresh session and recorder per case, so requests holds only this case's dialog.
        testing::TestSession session;
        testing::ScriptedDialogs dialogs(session.messages);
        ShowLanguageDialog(session.messages, "text", DialogKind::Confirmation, c.set);
        ASSERT_EQ(dialogs.requests.size(), 1u);
        const DialogRequest& r = dialogs.requests[0];
        std::vector<ModalResult> results;
        for (const auto& b : r.buttons) results.push_back(b.result);
        EXPECT_EQ(results, c.results) << "set " << static_cast<int>(c.set);
        EXPECT_EQ(r.enterResult, c.enter) << "set " << static_cast<int>(c.set);
        EXPECT_EQ(r.escapeResult, c.escape) << "set " << static_cast<int>(c.set);
        // Closing the window answers Cancel for every set, even where the set has no Cancel
        // button.
        EXPECT_EQ(r.closeResult, ModalResult::Cancel);
    }
}

TEST(ShowLanguageDialogTest, TitlesCaptionsAndAnswers) {
    testing::TestSession session;
    testing::ScriptedDialogs dialogs(session.messages);
    // The queued answer is what the next dialog returns.
    dialogs.Answer(ModalResult::No);
    EXPECT_EQ(ShowLanguageDialog(session.messages, "Weiter?", DialogKind::Warning, DialogButtons::YesNo),
              ModalResult::No);
    const DialogRequest& r = dialogs.requests.at(0);
    // The test session's words are German: the Warning kind's title word, then the program's name.
    EXPECT_EQ(r.title, "Warnung - Pixadra 4.1.0");
    EXPECT_EQ(r.buttons.at(0).caption, "Ja");
    EXPECT_EQ(r.buttons.at(1).caption, "Nein");

    ShowLanguageDialog(session.messages, "custom", DialogKind::Custom, DialogButtons::Ok);
    EXPECT_EQ(dialogs.requests.at(1).title, "");  // the custom kind keeps the default title
}

TEST(ShowLanguageDialogTest, AWordsDialogCarriesItsSectionKeyAndArguments) {
    testing::TestSession session;
    testing::ScriptedDialogs dialogs(session.messages);
    const struct {
        std::string postscript;
        std::string text;
    } cases[] = {
        {"", FormatLanguageWord(session.messages, "Messages", "ConfirmDatabaseDel", {"Urlaub"})},
        {"Warum.", FormatLanguageWord(session.messages, "Messages", "ConfirmDatabaseDel", {"Urlaub"}) +
                       "\r\n\r\nWarum."},
    };
    // A non-empty postscript follows the formatted word after a blank line (two CRLF pairs); an
    // empty one adds nothing.
    for (const auto& c : cases) {
        // MessageText names the word by key with its arguments; the dialog formats it from section
        // Messages and keeps that source on the request.
        ShowLanguageDialog(session.messages, MessageText("ConfirmDatabaseDel", {"Urlaub"}),
                           DialogKind::Confirmation, DialogButtons::YesNo, c.postscript);
        const DialogRequest& r = dialogs.requests.back();
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.source.section, "Messages");
        EXPECT_EQ(r.source.key, "ConfirmDatabaseDel");
        EXPECT_EQ(r.source.arguments, std::vector<std::string>{"Urlaub"});
        EXPECT_EQ(r.kind, DialogKind::Confirmation);
    }
    // A text shown as given names no word.
    ShowLanguageDialog(session.messages, "Frage?", DialogKind::Information, DialogButtons::Ok);
    EXPECT_TRUE(dialogs.requests.back().source.key.empty());
    EXPECT_TRUE(dialogs.requests.back().source.section.empty());
}

TEST(ShowLanguageDialogTest, UnknownSetShowsNothing) {
    testing::TestSession session;
    testing::ScriptedDialogs dialogs(session.messages);
    // None of these codes is one of the defined sets, so each call returns None before any request
    // is made.
    for (int set : {0, 5, 6, 7, 10, 13, 15, 16})
        EXPECT_EQ(
            ShowLanguageDialog(session.messages, "x", DialogKind::Error, static_cast<DialogButtons>(set)),
            ModalResult::None)
            << set;
    EXPECT_TRUE(dialogs.requests.empty());
}

}  // namespace
}  // namespace pixadra
