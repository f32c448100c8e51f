/*
 * Prints a render's plan without rendering. PlanRender either refuses, which goes to standard
 * error with an error status, or returns a plan whose fields become "name: value" lines. The
 * databases' indexes are then loaded into the session's tile list, so the tile count and any
 * supply warning can be shown. Language messages pass through OneLine so each fits on one output
 * line.
 */
#include "cli/RenderDryRun.h"

#include <cstdio>
#include <string>
#include <variant>

#include "cli/ExitStatus.h"
#include "cli/LineEscaping.h"
#include "engine/database/IndexLoading.h"
#include "engine/render/RenderPlan.h"
#include "engine/session/Session.h"
#include "support/Language.h"
#include "support/SystemInfo.h"

namespace pixadra::cli {
namespace {

// A message of the language file on one line: its line breaks become spaces.
std::string OneLine(const Session& session, const PlanMessage& message) {
    const std::string text = FormatLanguageWord(session.messages, "Messages", message.key, message.args);
    std::string line;
    for (char c : text) {
        if (c == '\r') continue;
        // A \r is dropped and a \n becomes a space, so "a\r\n\r\nb" first gives "a  b", which the
        // loop below narrows to "a b"; runs of spaces inside the message itself are narrowed to
        // one as well.
        line += c == '\n' ? ' ' : c;
    }
    // Paragraphs end in two breaks; one space between them is enough.
    std::string::size_type doubled;
    while ((doubled = line.find("  ")) != std::string::npos) line.erase(doubled, 1);
    return line;
}

void Line(const char* name, const std::string& value) {
    std::printf("%s: %s\n", name, value.c_str());
}

std::string Pair(int64_t a, int64_t b) {
    return std::to_string(a) + " x " + std::to_string(b);
}

// Rounds to the nearest kilobyte, half up: 1536 bytes give "2 KB", 1535 give "1 KB".
std::string Kilobytes(int64_t bytes) {
    return std::to_string((bytes + 512) / 1024) + " KB";
}

}  // namespace

int PrintRenderPlan(Session& session, const RenderRequest& request) {
    // A request may bring its own free-memory function; without one, the system's free memory is
    // used.
    const PlannedRender planned =
        PlanRender(request, {request.inputWidth, request.inputHeight},
                   request.availableMemory ? request.availableMemory() : AvailableMemory());
    // On refusal nothing has been printed on standard output yet.
    if (const auto* refusal = std::get_if<PlanRefusal>(&planned)) {
        std::fprintf(stderr, "%s\n", OneLine(session, refusal->message).c_str());
        std::fputs("pixadra-cli: the render would be refused (nothing was written)\n", stderr);
        return kExitError;
    }
    const RenderPlan& plan = std::get<RenderPlan>(planned);
    Line("mosaic", EscapeForOneLine(plan.outputPath));
    std::string format = MosaicFormatName(plan.format);
    // A limit of 0 adds nothing; a maxSide of 4096 appends ", at most 4096 pixels a side".
    if (plan.limits.maxFileBytes > 0)
        format += ", files of at most " + std::to_string(plan.limits.maxFileBytes) + " bytes";
    if (plan.limits.maxSide > 0)
        format += ", at most " + std::to_string(plan.limits.maxSide) + " pixels a side";
    Line("format", format);
    Line("grid", Pair(plan.grid.Columns, plan.grid.Rows) + " cells");
    Line("tile", Pair(plan.tile.width, plan.tile.height) + " pixels");
    Line("size", Pair(plan.width, plan.height) + " pixels");
    Line("memory", Kilobytes(plan.memoryNeed) + " needed, " + Kilobytes(plan.memoryAvailable) + " available");
    if (const auto memory = MemoryWarning(plan)) Line("question", OneLine(session, *memory));

    // The tile supply needs the databases' tiles: their indexes are read, nothing is written.
    session.tiles.clear();
    // Each name is joined to databaseFolder with no separator added.
    for (const std::string& name : request.databaseNames)
        LoadDataBase(session, request.databaseFolder + name, {.clear = false, .fileNames = false});
    const int64_t loaded = static_cast<int64_t>(session.tiles.size());
    Line("tiles", std::to_string(loaded) + " in the databases");
    if (const auto supply = TileSupplyWarning(plan, request, loaded)) {
        std::string text = OneLine(session, supply->message);
        if (supply->postscript) text += " " + OneLine(session, *supply->postscript);
        Line("question", text);
    }
    return kExitDone;
}

}  // namespace pixadra::cli
