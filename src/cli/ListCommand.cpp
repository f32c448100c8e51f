// pixadra-cli list: the databases of a folder, or the tiles of one database.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Console.h"
#include "cli/DatabaseLookup.h"
#include "cli/ExitStatus.h"
#include "cli/LineEscaping.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/IndexLoading.h"
#include "engine/session/LoadedTiles.h"
#include "engine/session/Session.h"
#include "support/Language.h"

namespace pixadra::cli {
namespace {

// Writes the bytes with fwrite, so nothing in them is read as a format directive, and ends the
// line with a newline.
void PrintLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Valid databases come first with their tile counts, then old ones, then damaged ones, each group
// in the order ListDataBases gives.
void ListFolder(const std::string& folder) {
    std::vector<std::string> valid;
    std::vector<std::string> old;
    std::vector<std::string> damaged;
    ListDataBases(folder, &valid, &old, &damaged);
    for (const std::string& name : valid) {
        // The folder already ends in "/" (it comes from ExistingDatabaseFolder), so folder + name
        // is the database's path.
        const int64_t count = DatabaseTileCount(folder + name);
        // One tile reads "1 tile"; any other count, zero included, reads "N tiles".
        PrintLine(EscapeForOneLine(name) + "\t" + std::to_string(count) + (count == 1 ? " tile" : " tiles"));
    }
    for (const std::string& name : old) PrintLine(EscapeForOneLine(name) + "\told");
    for (const std::string& name : damaged) PrintLine(EscapeForOneLine(name) + "\tdamaged");
}

// One line per tile as the database edit page lists them, then a TAB and the tile's file name.
void ListTiles(Session& session, const std::string& folder, const std::string& name, Console& console) {
    // Refuses a missing, old or damaged database before anything is loaded.
    RequireValidDatabase(folder, name);
    LoadDataBase(session, folder + name, {}, console.Outputs());
    const LoadedTileList& tiles = session.tiles;
    // An empty database prints nothing, and the command still exits with status 0.
    if (tiles.empty()) return;
    // Width of the last index: 1234 tiles end at index 1233, so every index is padded to four
    // digits, 7 becoming 0007.
    const std::size_t digits = std::to_string(tiles.size() - 1).size();
    const std::string deleted = "*" + GetLanguageWord(session.messages, "Const", "Deleted") + "*";
    // Clears the loading progress bar from standard error before the tile lines go to standard
    // output.
    console.ClearLine();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        // A null entry is a deleted tile: its marker line keeps the place, so the later lines keep
        // their indices.
        if (!tiles[i]) {
            PrintLine(deleted);
            continue;
        }
        std::string index = std::to_string(i);
        index.insert(0, digits - index.size(), '0');
        PrintLine(index + "   -   " + EscapeForOneLine(tiles[i]->Source) + "\t" +
                  EscapeForOneLine(tiles[i]->FileName));
    }
}

int RunList(Session& session, const ParsedArguments& args) {
    const std::string folder = ExistingDatabaseFolder(args.Required("databases"));
    // Never answers as --yes: list takes no such option, so any question gets the safe answer.
    Console console(session.messages, args.Has("quiet"), false);
    // The command allows at most one positional, the database name.
    if (args.Positionals().empty()) {
        ListFolder(folder);
    } else {
        ListTiles(session, folder, args.Positionals().front(), console);
    }
    std::fflush(stdout);
    return kExitDone;
}

}  // namespace

const Command& ListCommand() {
    // Built once on first call; the rules make --databases take a value and --quiet a flag, and
    // allow one positional.
    static const Command command{
        "list",
        "list the tile databases of a folder, or the tiles of one database",
        "Usage: pixadra-cli list --databases DIR [NAME]\n"
        "\n"
        "Without NAME: one line per database in DIR, \"NAME<TAB>N tiles\", followed by the databases\n"
        "of an older index format as \"NAME<TAB>old\" and those whose index is damaged as\n"
        "\"NAME<TAB>damaged\" (neither can be used).\n"
        "With NAME: one line per tile of that database, \"INDEX   -   SOURCE<TAB>FILE\", where INDEX\n"
        "is padded with zeros to the width of the last index, SOURCE is the tile's description and\n"
        "FILE the picture it was made from.\n"
        "Names and descriptions stay on one line, escaped as 'ls -b' does: a backslash shows as \\\\,\n"
        "tab, newline and carriage return as \\t, \\n and \\r, other control characters and bytes\n"
        "that are not UTF-8 as \\ooo (three octal digits of the byte); valid UTF-8 text stays as it is.\n"
        "\n"
        "Options:\n"
        "  --databases DIR   folder of the tile databases\n"
        "  --quiet           no progress on standard error\n"
        "  -h, --help        show this help\n",
        {{"databases", true}, {"quiet"}},
        1,
        RunList};
    return command;
}

}  // namespace pixadra::cli
