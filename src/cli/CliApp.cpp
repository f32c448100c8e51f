/*
 * Dispatches the pixadra-cli arguments: top-level help, the version, "help COMMAND", or a command
 * found by name in a fixed list of four. RunCommand parses the remaining words against that
 * command's options and answers --help. Otherwise it loads the language file into a fresh Session
 * and runs the command. A UsageError becomes exit status 2 with a hint to the help, while running
 * out of memory and any other std::exception become exit status 1 with the message.
 */
#include "cli/CliApp.h"

#include <cstdio>
#include <exception>
#include <new>

#include "cli/Command.h"
#include "cli/ExitStatus.h"
#include "engine/session/Session.h"
#include "support/Language.h"
#include "support/Version.h"

namespace pixadra::cli {
namespace {

constexpr const char* kVersion = PIXADRA_VERSION;

const std::vector<const Command*>& Commands() {
    // The order of this list is the order of the commands in the tool's help.
    static const std::vector<const Command*> commands = {&AddCommand(), &RenderCommand(), &BlendCommand(),
                                                         &ListCommand()};
    return commands;
}

const Command* FindCommand(const std::string& name) {
    for (const Command* command : Commands()) {
        if (command->name == name) return command;
    }
    return nullptr;
}

void Print(std::FILE* stream, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string ToolHelp() {
    std::string help =
        "Usage: pixadra-cli <command> [options]\n"
        "\n"
        "Photo mosaics without the wizard: build tile databases from folders of pictures, render a\n"
        "picture as a mosaic of tiles, cross-fade the mosaic with the picture.\n"
        "\n"
        "Commands:\n";
    for (const Command* command : Commands()) {
        // Each name is padded to eight columns so the summaries line up; the names here have at
        // most six letters.
        help += "  " + command->name + std::string(8 - command->name.size(), ' ') + command->summary + "\n";
    }
    help +=
        "\n"
        "Options:\n"
        "  -h, --help   show this help; 'pixadra-cli <command> --help' shows a command's options\n"
        "  --version    print the version\n"
        "\n"
        "Exit status: 0 done, 1 error, 2 usage error, 3 declined (a warning answered No without\n"
        "--yes), 130 interrupted while adding pictures.\n";
    return help;
}

int UsageFailure(const std::string& message, const std::string& commandName) {
    // The hint points to the command's own help when a command is known, and to the tool's help
    // otherwise.
    const std::string helpCall =
        commandName.empty() ? "pixadra-cli --help" : "pixadra-cli " + commandName + " --help";
    Print(stderr, "pixadra-cli: " + message + "\nTry '" + helpCall + "'.\n");
    return kExitUsage;
}

int Failure(const std::string& message) {
    Print(stderr, "pixadra-cli: " + message + "\n");
    return kExitError;
}

int RunCommand(const Command& command, const std::vector<std::string>& args) {
    try {
        const ParsedArguments parsed = ParseArguments(args, command.options, command.maxPositionals);
        if (parsed.Has("help")) {
            Print(stdout, command.help);
            return kExitDone;
        }
        // The words of every message and progress label come from the language file.
        Session session;
        // The language file is loaded only after --help is answered, so a command's help still
        // prints when the file cannot be loaded; that failure ends with exit status 1.
        if (!LoadLanguageFile(session.messages)) return Failure(FatalLanguageFileMessage());
        return command.run(session, parsed);
    } catch (const UsageError& e) {
        return UsageFailure(e.what(), command.name);
    } catch (const std::bad_alloc&) {
        return Failure("not enough memory for this job");
    } catch (const std::exception& e) {
        return Failure(e.what());
    }
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    if (args.empty()) return UsageFailure("no command given", std::string());
    const std::string& first = args.front();
    // "help" alone is the same as --help; with more words it falls through to the next branch,
    // which reads args[1] as the command name and ignores any further words.
    if (first == "--help" || first == "-h" || (first == "help" && args.size() == 1)) {
        Print(stdout, ToolHelp());
        return kExitDone;
    }
    if (first == "--version") {
        Print(stdout, std::string("pixadra-cli ") + kVersion + "\n");
        return kExitDone;
    }
    if (first == "help") {
        const Command* command = FindCommand(args[1]);
        if (!command) return UsageFailure("unknown command \"" + args[1] + "\"", std::string());
        Print(stdout, command->help);
        return kExitDone;
    }
    const Command* command = FindCommand(first);
    if (!command) return UsageFailure("unknown command \"" + first + "\"", std::string());
    // The command gets the words after its name; the name itself is not passed on.
    return RunCommand(*command, std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace pixadra::cli
