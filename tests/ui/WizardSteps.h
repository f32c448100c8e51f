#pragma once
// Steps and checks that several walks through the wizard share.
#include <QString>
#include <cstdint>
#include <string>

#include "UiTestSupport.h"

namespace pixadra::uitest {

// Whole index records of a database (-1 when it has no index).
int64_t IndexRecords(const std::string& databasePath);

// The last message as "key | kind | buttons", e.g. "NoOpenPicture | information | OK"; a text
// that was not made from a word of section "Messages" stands in for the key.
QString LastMessage(const testing::ScriptedDialogs& dialogs);

// A folder "holiday" of `count` small generated pictures.
std::string PictureFolder(const Sandbox& sandbox, int count);

// The window on the database page, adding to a new database from a folder.
void AddFromFolder(Harness& h, const std::string& name, const std::string& folder);

// From the welcome page to the options page: a new database "Urlaub" of `tiles` pictures, a
// picture of 400 x 300 and `output` chosen, the database ticked.
void ReachOptions(Harness& h, const Sandbox& sandbox, int tiles, const std::string& output);

}  // namespace pixadra::uitest
