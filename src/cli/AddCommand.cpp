// pixadra-cli add: the pictures of a folder into a tile database, as the wizard's adding page does.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "cli/Command.h"
#include "cli/Console.h"
#include "cli/DatabaseLookup.h"
#include "cli/ExitStatus.h"
#include "cli/LineEscaping.h"
#include "cli/PictureCeilingOption.h"
#include "cli/SignalHandling.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/DatabaseList.h"
#include "engine/session/Session.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
namespace pixadra::cli {
namespace {

// "added: 3 JPEG, 1 HEIF; skipped: 1 unreadable, 2 too small; 1 colour profile ignored", the
// parts that have something to say; empty when none has.
std::string AddBreakdown(const AddingCounts& counts) {
    // Puts ", " before every item but the first, so a list stays empty until it has something to
    // name, and the checks below can use that.
    const auto join = [](std::string& list, const std::string& item) {
        list += (list.empty() ? "" : ", ") + item;
    };
    std::string added, skipped, text;
    for (const auto& [format, count] : counts.addedByFormat)
        join(added, std::to_string(count) + " " + format);
    // Skip reasons come in this fixed order and only counts above zero are named; the formats come
    // in the iteration order of addedByFormat.
    const std::pair<int64_t, const char*> reasons[] = {{counts.alreadyInDatabase, "already in the database"},
                                                       {counts.tooSmall, "too small"},
                                                       {counts.unreadable, "unreadable"}};
    for (const auto& [count, reason] : reasons)
        if (count > 0) join(skipped, std::to_string(count) + " " + reason);
    if (!added.empty()) text = "added: " + added;
    // A part gets "; " before it only when text already holds one: with nothing added and 2 too
    // small, the result is "skipped: 2 too small" with no leading separator.
    if (!skipped.empty()) text += (text.empty() ? "" : "; ") + std::string("skipped: ") + skipped;
    // A count of 1 gives "1 colour profile could not be used and read as sRGB"; any higher count
    // takes the plural.
    if (counts.profilesIgnored > 0)
        text += (text.empty() ? "" : "; ") + std::to_string(counts.profilesIgnored) +
                (counts.profilesIgnored == 1 ? " colour profile" : " colour profiles") +
                " could not be used and read as sRGB";
    return text;
}

// Checks the arguments, makes the database folder, refuses an unusable index, runs the adding with
// Ctrl-C tied to session.cancel, then prints the result line and the breakdown. Usage faults throw
// UsageError and run faults throw CliError; an interrupted run returns kExitInterrupted, any other
// returns kExitDone.
int RunAdd(Session& session, const ParsedArguments& args) {
    const std::string folderArgument = args.Required("databases");
    const std::string rawName = args.Required("name");
    // A name made only of dropped characters comes out empty and is refused as a usage error,
    // quoting the name as typed.
    const std::string name = CleanDataBaseName(rawName);
    if (name.empty()) {
        throw UsageError("--name \"" + rawName +
                         "\" leaves no database name once the characters \\ / : * ? \" < > | are dropped");
    }
    // Tiles remember their picture by full path (synchronising compares it), as the wizard's
    // folder choice gives it.
    const std::string from = std::filesystem::absolute(args.Required("from")).lexically_normal().string();
    // The default is 300, and 50 to 1000 is the range the help gives for --resolution.
    const int64_t side = args.Integer("resolution", 300, 50, 1000);
    const bool recursive = args.Has("recursive");
    ApplyMaxPixels(args, session);

    // The picture folder is checked before the database folder is made, so a wrong --from leaves
    // no new folder behind.
    if (!FolderExists(from)) throw CliError("cannot add pictures from \"" + from + "\": no such folder");
    // The slash lets folder + name at the database path join without a separator.
    const std::string folder = WithTrailingSlash(folderArgument);
    // Like the wizard's default database folder, a missing one is made.
    if (!FolderExists(folder)) {
        std::string reason;
        if (!CreateFolders(folder, &reason)) {
            // The message quotes the folder as typed, not its slashed form, and adds the reason
            // CreateFolders filled in.
            throw CliError("cannot create the database folder \"" + folderArgument + "\": " + reason);
        }
    }
    const DatabaseState state = FindDatabase(folder, name);
    // Only an old or damaged index is refused; a missing database or a usable one goes on to the
    // adding.
    if (state == DatabaseState::Old || state == DatabaseState::Damaged) {
        // Records appended to such an index would be unreadable by it and by us.
        throw CliError("database \"" + name + "\" in \"" + folder + "\" " + UnusableIndexReason(state) +
                       "; pictures cannot be added to it");
    }
    // Also for a database that is not there yet: another add may make it while this one waits,
    // and what to skip is decided once the database is this run's.
    const bool synchronise = args.Has("sync");
    const std::string databasePath = folder + name;
    // The areas are worked in long double and truncated: S = 300 gives targetArea 90000 and
    // minArea 22500; S = 51 gives minArea Trunc(25.5 * 25.5) = Trunc(650.25) = 650.
    const long double s = static_cast<long double>(side);

    const bool quiet = args.Has("quiet");
    Console console(session.messages, quiet, false);
    // The total is read again from the database after the run, so "in all" also counts tiles from
    // earlier runs; for example "holiday: 1 tile added (41 in all)". The progress line is cleared
    // first so the result does not run into it.
    const auto report = [&](int64_t added) {
        console.ClearLine();
        const std::string line = EscapeForOneLine(name) + ": " + std::to_string(added) +
                                 (added == 1 ? " tile added (" : " tiles added (") +
                                 std::to_string(DatabaseTileCount(databasePath)) + " in all)\n";
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    };
    // Waiting shows even with --quiet, or it would look like a hang; otherwise the progress
    // label shows it.
    const auto waitNotice = [](const std::string& notice) {
        const std::string line = notice + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    };
    // Holds the counts outside the try, since the report and the breakdown need them after the
    // interrupt scope has ended.
    AddingCounts counts;
    try {
        // Ctrl-C goes to session.cancel only while this scope lives, which is the adding itself.
        InterruptScope interrupts(session.cancel);
        counts = AddPicturesToDatabase(
            session, from, databasePath,
            {.recursive = recursive,
             .synchronise = synchronise,
             .targetArea = Trunc(s * s),
             .minArea = Trunc((s / 2) * (s / 2)),
             .quickDecode = args.Has("quick-decode"),
             .waitNotice = quiet ? std::function<void(const std::string&)>(waitNotice) : nullptr},
            console.Outputs());
    } catch (const AddingStopped& stopped) {
        // What was stored before the error stays: say so as a finished run would, then the error.
        report(stopped.Stored());
        throw CliError(stopped.Cause());
    }
    report(counts.added);
    // What became of the pictures, beside the line scripts read.
    if (!quiet) {
        const std::string breakdown = AddBreakdown(counts);
        if (!breakdown.empty()) std::fputs((breakdown + "\n").c_str(), stderr);
    }
    // The cancel flag is checked after the report, so an interrupted run still prints its count
    // before the interrupted message and exit status 130.
    if (session.cancel.load()) {
        std::fputs("pixadra-cli: interrupted; the tiles stored before stay in the database\n", stderr);
        return kExitInterrupted;
    }
    return kExitDone;
}

}  // namespace

// The command is built once, as a function-local static, and every call returns the same
// reference; it takes no positional arguments.
const Command& AddCommand() {
    static const Command command{
        "add",
        "add the pictures of a folder to a tile database",
        "Usage: pixadra-cli add --databases DIR --name NAME --from FOLDER [options]\n"
        "\n"
        "Adds the pictures of FOLDER to the tile database NAME in DIR: files ending in .jpg, .jpeg,\n"
        ".heic, .heif, .avif, .webp, .tif, .tiff, .png, .gif, .bmp or .hpi (in any case). Each comes\n"
        "upright as its orientation tag says, in sRGB when it carries a colour profile.\n"
        "A new database comes into being with its first tile; DIR is made when missing. The\n"
        "characters \\ / : * ? \" < > | are dropped from NAME. A file \"sources.list.txt\" in a picture\n"
        "folder may describe its pictures (\"file name;description\" per line).\n"
        "Prints \"NAME: N tiles added (M in all)\" on standard output (\"1 tile added\" for one; NAME\n"
        "escaped as list shows names), and unless --quiet on standard error what became of the\n"
        "pictures: \"added: 3 JPEG, 1 HEIF; skipped: 1 unreadable, 2 too small\".\n"
        "\n"
        "Options:\n"
        "  --databases DIR    folder of the tile databases\n"
        "  --name NAME        the database to add to, new or existing\n"
        "  --from FOLDER      the folder with the pictures\n"
        "  --recursive        include its subfolders (not those whose names begin with \".\")\n"
        "  --sync             skip the pictures the database already holds (by full path, as far\n"
        "                     as a tile keeps it: the first 200 bytes)\n"
        "  --resolution S     store each picture with about S x S pixels, 50 to 1000 (default 300);\n"
        "                     pictures with fewer than (S/2) x (S/2) pixels are skipped\n" +
            MaxPixelsHelp(21) +
            "  --quick-decode     decode a JPEG at 1/2, 1/4 or 1/8 of its size when that is still at\n"
            "                     least twice the size it is stored at: several times faster for large\n"
            "                     photos; the tiles differ slightly from those of the full decode\n"
            "  --quiet            no progress on standard error\n"
            "  -h, --help         show this help\n"
            "\n"
            "Ctrl-C stops before the next picture: the tiles stored so far stay, and the exit status\n"
            "is 130. A second Ctrl-C ends the program at once.\n"
            "While another program adds to the same database, add waits for it and says so on\n"
            "standard error, also with --quiet (Ctrl-C stops the wait). An error while storing (a\n"
            "full disk) ends the run: the tiles stored before it stay, the usual line says how many,\n"
            "and the error follows. A database whose data file ends before the data of its tiles\n"
            "(cut short or gone) takes no new tiles; the message names the tiles concerned.\n",
        {{"databases", true},
         {"name", true},
         {"from", true},
         {"recursive"},
         {"sync"},
         {"resolution", true},
         kMaxPixelsOption,
         {"quick-decode"},
         {"quiet"}},
        0,
        RunAdd};
    return command;
}

}  // namespace pixadra::cli
