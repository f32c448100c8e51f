/*
 * Turns a database name into one of four states, and the unusable states into CliError messages.
 * FindDatabase asks ListDataBases for the folder's valid, old and damaged names and matches the
 * name exactly. RequireValidDatabase builds on FindDatabase and UnusableIndexReason.
 * ExistingDatabaseFolder supplies the folder ending in "/" that both expect.
 */
#include "cli/DatabaseLookup.h"

#include <algorithm>
#include <vector>

#include "cli/Command.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/IndexFormat.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra::cli {

DatabaseState FindDatabase(const std::string& folder, const std::string& name) {
    std::vector<std::string> valid;
    std::vector<std::string> old;
    std::vector<std::string> damaged;
    ListDataBases(folder, &valid, &old, &damaged);
    // File names on Linux keep their case, so the name must match exactly.
    const auto holds = [&name](const std::vector<std::string>& list) {
        return std::find(list.begin(), list.end(), name) != list.end();
    };
    // Checked in this order, so a name in more than one list counts as valid before old, and old
    // before damaged.
    if (holds(valid)) return DatabaseState::Valid;
    if (holds(old)) return DatabaseState::Old;
    if (holds(damaged)) return DatabaseState::Damaged;
    return DatabaseState::Missing;
}

std::string ExistingDatabaseFolder(const std::string& folder) {
    if (!FolderExists(folder)) throw CliError("database folder \"" + folder + "\" does not exist");
    return WithTrailingSlash(folder);
}

std::string UnusableIndexReason(DatabaseState state) {
    if (state == DatabaseState::Old) return "has an index of an older format";
    // Any state but Old gets the damaged text.
    return "has a damaged index (shorter than its " + std::to_string(kIndexHeaderSize) +
           "-byte header, or not beginning with one)";
}

void RequireValidDatabase(const std::string& folder, const std::string& name) {
    const DatabaseState state = FindDatabase(folder, name);
    switch (state) {
        case DatabaseState::Valid:
            return;
        case DatabaseState::Old:
        case DatabaseState::Damaged:
            throw CliError("database \"" + name + "\" in \"" + folder + "\" " + UnusableIndexReason(state) +
                           ", which cannot be used");
        case DatabaseState::Missing:
            // Missing leaves the switch for the message below, which names both files a database
            // needs.
            break;
    }
    throw CliError("no database \"" + name + "\" in \"" + folder + "\" (" + name + ".idx and " + name +
                   ".dat are needed)");
}

}  // namespace pixadra::cli
