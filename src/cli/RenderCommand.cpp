// pixadra-cli render: the render job over the named databases.
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Console.h"
#include "cli/DatabaseLookup.h"
#include "cli/ExitStatus.h"
#include "cli/LineEscaping.h"
#include "cli/PictureCeilingOption.h"
#include "cli/RenderDryRun.h"
#include "cli/SignalHandling.h"
#include "cli/TileShape.h"
#include "engine/matching/TileGrid.h"
#include "engine/render/PrintSize.h"
#include "engine/render/RenderJob.h"
#include "engine/session/Session.h"
#include "engine/tilecache/DiskTileCache.h"
#include "imaging/Bitmap.h"
#include "imaging/PictureLoader.h"
#include "imaging/deepzoom/DeepZoomStaging.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"
namespace pixadra::cli {
namespace {

// Range of --tiles, 10 to 100000000, as the help gives it.
constexpr int64_t kMinTiles = 10;
constexpr int64_t kMaxTiles = 100000000;
constexpr int64_t kMaxMinDistance = 1000;
// Default cache bound in MiB: the byte size shifted right by 20, that is divided by 1048576.
constexpr int64_t kDefaultCacheMib = kDiskTileCacheBytes >> 20;
// Upper bound of --cache-size; shifted back left by 20 it gives 2^40 bytes, well inside int64_t.
constexpr int64_t kMaxCacheMib = int64_t{1} << 20;  // 1 TiB

// The folders of the mosaic and the report must exist before hours of work go into them.
void RequireOutputFolder(const std::string& output, const std::string& what) {
    // An output without a folder part gives an empty folder, which is not checked.
    const std::string folder = FolderOf(output);
    if (!folder.empty() && !FolderExists(folder)) {
        throw CliError("cannot write the " + what + " \"" + output + "\": the folder \"" + folder +
                       "\" does not exist");
    }
    // An output path naming an existing folder is refused as well.
    if (FolderExists(output))
        throw CliError("cannot write the " + what + " \"" + output + "\": it is a folder");
}

// Only these two exact spellings are accepted; anything else, a different case included, is a
// UsageError naming the value.
TileMatch ParseMatch(const std::string& value) {
    if (value == "signature") return TileMatch::Signature;
    if (value == "detail") return TileMatch::Detail;
    throw UsageError("--match must be signature or detail, not \"" + value + "\"");
}

TileAssignment ParseAssignment(const std::string& value) {
    if (value == "random") return TileAssignment::Random;
    if (value == "optimal") return TileAssignment::Optimal;
    throw UsageError("--assignment must be random or optimal, not \"" + value + "\"");
}

// The input picture's size as the wizard records it when a picture is chosen: the picture must load.
void RecordInputSize(RenderRequest& request, int64_t ceiling) {
    // The whole picture is decoded under the session's ceiling, so ApplyMaxPixels must have run
    // first; a failed load throws through RefusePicture, which does not return.
    Bitmap picture;
    PictureLoadFailure failure;
    if (!LoadPicture(request.inputPath, picture, &failure, ceiling)) RefusePicture(failure);
    request.inputWidth = picture.Width();
    request.inputHeight = picture.Height();
}

// --print-width with --dpi: the widest tile with which the mosaic is no wider than asked.
void ApplyPrintWidth(RenderRequest& request, const ParsedArguments& args) {
    if (!args.Has("print-width")) return;
    // Both pairings are checked before the length is parsed, so a bad combination is reported
    // first.
    if (!args.Has("dpi")) throw UsageError("--print-width needs --dpi (the resolution it is printed at)");
    // The print width sets the tile size itself, replacing the size taken from --tile-width in
    // RunRender.
    if (args.Has("tile-width")) throw UsageError("--print-width and --tile-width cannot both be given");
    const std::string text = args.Value("print-width");
    const std::optional<long double> inches = ParsePrintLength(text);
    if (!inches)
        throw UsageError("--print-width must be a length in cm, mm or in, such as 42cm, not \"" + text +
                         "\"");
    // The column count depends on the input's size, the tile count and the shape, so
    // RecordInputSize must have filled inputWidth and inputHeight first.
    const GridSize grid =
        CalcTileGrid(request.inputWidth, request.inputHeight, request.tileCount, request.shape);
    const std::optional<TileSize> tile =
        TileSizeForPrintWidth(grid.Columns, *inches, request.dpi, request.shape);
    // No tile fits: the options are well formed but the picture cannot meet them, so this is a
    // CliError with status 1, not a usage error.
    if (!tile) {
        throw CliError("a mosaic of " + std::to_string(grid.Columns) + " tiles across cannot be printed " +
                       text + " wide at " + std::to_string(request.dpi) +
                       " dpi: even the smallest tile is too wide");
    }
    // Overwrites the size set from --tile-width's default.
    request.tileWidth = tile->width;
    request.tileHeight = tile->height;
}

// Returns 0 after a written mosaic, 1 for a job that refused on its own, 3 for a declined question
// and 130 for Ctrl-C; errors thrown before the render reach the caller.
int RunRender(Session& session, const ParsedArguments& args) {
    // Everything the command line alone can refuse is refused before a file is touched.
    RenderRequest request;
    // --databases is read here but checked as a folder only after all options are read, at
    // ExistingDatabaseFolder below.
    const std::string folderArgument = args.Required("databases");
    request.databaseNames = args.Values("use");
    if (request.databaseNames.empty()) throw UsageError("--use is required (at least one database)");
    request.inputPath = args.Required("input");
    request.outputPath = args.Required("output");
    request.tileCount = static_cast<int32_t>(args.Integer("tiles", 1000, kMinTiles, kMaxTiles));
    request.shape = ParseShape(args.Value("shape", "landscape"));
    // The width is accepted from 2 to kMaxTileSide; TileSizeForWidth derives the height from the
    // shape.
    const TileSize tile =
        TileSizeForWidth(args.Integer("tile-width", 28, 2, kMaxTileSide), request.shape, kMaxTileSide);
    request.tileWidth = tile.width;
    request.tileHeight = tile.height;
    request.useLimit = static_cast<int32_t>(args.Integer("max-uses", 5, 1, 100000));
    request.sourcesTable = args.Has("sources-table");
    // Without --dpi the request keeps 0, below the accepted 1 to kMaxDpi.
    request.dpi = static_cast<int>(args.Integer("dpi", 0, 1, kMaxDpi));
    request.quality = static_cast<int>(args.Integer("quality", 90, 1, 100));
    request.losslessCopyFolder = UserCacheFolder();
    request.minDistance = static_cast<int32_t>(args.Integer("min-distance", 0, 0, kMaxMinDistance));
    request.assignment = ParseAssignment(args.Value("assignment", "random"));
    request.minUses = static_cast<int32_t>(args.Integer("min-uses", 0, 0, 100000));
    // Checked right after both values are read; --min-uses 0, its default, passes with either
    // assignment.
    if (request.minUses > 0 && request.assignment != TileAssignment::Optimal)
        throw UsageError("--min-uses needs --assignment optimal");
    request.match = ParseMatch(args.Value("match", "signature"));
    request.colorCorrection = static_cast<int32_t>(args.Integer("color-correction", 0, 0, 100));
    request.reportPath = args.Value("report");
    request.bands.quickDecode = args.Has("quick-decode");
    // Sets session.pictureCeiling, which RecordInputSize reads below.
    ApplyMaxPixels(args, session);
    // The two cache options contradict each other, so giving both is a usage error.
    if (args.Has("no-cache") && args.Has("cache-size"))
        throw UsageError("--cache-size and --no-cache cannot both be given");
    // MiB shifted left by 20 gives bytes: the default 1024 becomes 1073741824. It is computed even
    // with --no-cache, where it goes unused.
    const int64_t cacheBytes = args.Integer("cache-size", kDefaultCacheMib, 1, kMaxCacheMib) << 20;
    // Without --seed the request keeps its own seed. The accepted range starts at 0, so the cast
    // to uint64_t never sees a negative number.
    if (args.Has("seed"))
        request.seed = static_cast<uint64_t>(args.Integer("seed", 0, 0, std::numeric_limits<int64_t>::max()));

    // From here on files are checked: the database folder, each named database in --use order, the
    // output folders, then the input picture.
    request.databaseFolder = ExistingDatabaseFolder(folderArgument);
    // The first database that is missing or unusable ends the command with its CliError.
    for (const std::string& name : request.databaseNames) RequireValidDatabase(request.databaseFolder, name);
    RequireOutputFolder(request.outputPath, "mosaic");
    // A report folder is checked only when --report was given.
    if (!request.reportPath.empty()) RequireOutputFolder(request.reportPath, "report");
    RecordInputSize(request, session.pictureCeiling);
    // Must follow RecordInputSize, since the grid needs the picture's size.
    ApplyPrintWidth(request, args);
    // A dry run returns here, before the cache or the console exist, with the status
    // PrintRenderPlan gives.
    if (args.Has("dry-run")) return PrintRenderPlan(session, request);

    // The cache lives to the end of RunRender, as long as the pointer stored in
    // request.bands.tileStore.
    std::optional<DiskTileCache> tileCache;
    if (!args.Has("no-cache")) {
        // The cache sits in the user's cache folder, the same folder the request got as
        // losslessCopyFolder.
        tileCache.emplace(UserCacheFolder(), cacheBytes);
        request.bands.tileStore = &*tileCache;
    }

    // Created after all checks: while it lives it presents the engine's questions, answered from
    // --yes, and draws progress unless --quiet is given.
    Console console(session.messages, args.Has("quiet"), args.Has("yes"));
    RenderResult result;
    {
        // Ctrl-C stops the matching or the composition at its next row of tiles.
        InterruptScope interrupts(session.cancel);
        // The braces end the InterruptScope as soon as RenderMosaic returns, before the cache is
        // trimmed and the outcome reported.
        result = RenderMosaic(session, request, nullptr, console.Outputs());
    }
    // Removes a drawn progress bar before the closing lines are written.
    console.ClearLine();
    // Trimmed after every outcome, cancelled and declined included; the help says the least
    // recently used entries go first.
    if (tileCache) tileCache->Trim();
    // A cancelled render exits with 130, the status shells use for a process ended by SIGINT.
    if (result.outcome == RenderOutcome::Cancelled) {
        std::fputs("pixadra-cli: interrupted; nothing was written, earlier files are unchanged\n", stderr);
        return kExitInterrupted;
    }
    // Declined has two causes: a question the dialogs answered No or Cancel without --yes gives
    // status 3; a refusal by the job itself gives status 1.
    if (result.outcome == RenderOutcome::Declined) {
        if (console.DeclinedAQuestion()) return kExitDeclined;
        // The job refused on its own (its message is printed above): nothing was written.
        std::fputs("pixadra-cli: nothing was rendered\n", stderr);
        return kExitError;
    }
    // The final mosaic name goes to standard output, escaped to one line; it may differ from
    // --output, such as with ".bmp" appended. A zoomable mosaic then adds its page on the next
    // line.
    std::printf("%s\n", EscapeForOneLine(result.outputPath).c_str());
    // A zoomable mosaic is opened through its page: its name comes last.
    if (const std::string page = DeepZoomPagePath(result.outputPath); !page.empty())
        std::printf("%s\n", EscapeForOneLine(page).c_str());
    return kExitDone;
}

}  // namespace

const Command& RenderCommand() {
    // Built once on first call. The rules accept the options named in the help and no positionals;
    // MaxPixelsHelp(22) starts its descriptions in column 22, where the other options'
    // descriptions start.
    static const Command command{
        "render",
        "render a picture as a mosaic of tiles from one or more databases",
        "Usage: pixadra-cli render --databases DIR --use NAME [--use NAME ...] --input PICTURE\n"
        "                          --output FILE [options]\n"
        "\n"
        "Cuts PICTURE into about --tiles cells, gives every cell the closest tile of the databases\n"
        "(loaded in the order of --use), and writes the mosaic in the format of FILE's extension:\n"
        ".bmp (uncompressed 24-bit BMP, at most 4 GiB), .png, .tif or .tiff (tiled, compressed without\n"
        "loss, BigTIFF past 4 GiB), .jpg or .jpeg (at most 65500 pixels a side), or .dzi (a zoomable\n"
        "mosaic: the Deep Zoom pyramid FILE with its tiles in NAME_files/ and the page NAME.html that\n"
        "shows it in a browser), in any case.\n"
        "\".bmp\" is appended to any other name; the final name is printed on standard output, on\n"
        "one line as list prints names (a line break as \"\\n\", a backslash as \"\\\\\").\n"
        "An output that is PICTURE itself (by any name) or cannot be written is refused before any\n"
        "work. The mosaic and its table replace earlier ones together, so without --sources-table an\n"
        "earlier FILE.source.csv is removed.\n"
        "\n"
        "Options:\n"
        "  --databases DIR     folder of the tile databases\n"
        "  --use NAME          a database to take tiles from; repeat for several\n"
        "  --input PICTURE     the picture (JPEG, HEIC/HEIF, AVIF, WebP, TIFF, PNG, GIF, BMP or HPI)\n"
        "  --output FILE       the mosaic\n"
        "  --tiles N           number of tiles asked for, 10 to 100000000 (default 1000)\n"
        "  --tile-width W      tile width in pixels (default 28); brought down to a multiple of 4\n"
        "                      (landscape) or 3 (portrait); the height follows from the shape\n"
        "  --shape SHAPE       landscape (4:3, default), portrait (3:4) or square\n"
        "  --max-uses N        how often one tile may be used, 1 to 100000 (default 5)\n"
        "  --sources-table     also write FILE.source.csv naming the source of every cell's tile\n"
        "  --dpi N             print resolution written into the file, 1 to 65535 dots per inch\n"
        "  --print-width LEN   with --dpi: the tile width that makes the mosaic as wide as LEN\n"
        "                      (such as 42cm, 420mm or 16.5in) without passing it\n"
        "  --quality Q         JPEG quality, 1 to 100 (default 90)\n"
        "  --seed N            fixed seed for the order in which cells get their tiles\n"
        "                      (default: from the clock)\n"
        "  --min-distance D    no tile twice within D columns and rows, 0 to 1000 (default 0: off);\n"
        "                      a cell whose every tile is used that close stays white\n"
        "  --assignment HOW    random (default): cells in a random order each take the closest\n"
        "                      tile left; optimal: the smallest total distance under --max-uses\n"
        "  --min-uses N        with --assignment optimal: every tile used at least N times, as far\n"
        "                      as the cells allow (1: every picture at least once)\n"
        "  --match HOW         signature (default): the closest sub-cell colours; detail: the\n"
        "                      smallest squared difference with each tile's inner detail added\n"
        "                      (measured once per database and kept in NAME.detail beside it)\n"
        "  --color-correction P\n"
        "                      move each tile's colours P % of the way from its mean colour to\n"
        "                      its cell's, 0 to 100 (default 0: off)\n"
        "  --report FILE       write the likeness figures (PSNR, tile uses, cell distances) as JSON\n"
        "                      after the mosaic; a FILE that is PICTURE, the mosaic, its table or\n"
        "                      a zoomable mosaic's page or tiles (by any name), that is not a\n"
        "                      regular file or cannot be written is refused before any work\n" +
            MaxPixelsHelp(22) +
            "  --yes               go on after the warnings (not enough memory, too few tiles for\n"
            "                      --max-uses or --min-distance, a zoomable mosaic replacing a page\n"
            "                      and files folder this program did not write); without it they\n"
            "                      decline the job with exit status 3\n"
            "  --cache-size MIB    bound of the cache of scaled tiles in MiB, 1 to 1048576 (default\n"
            "                      1024); after each render the least recently used go first\n"
            "  --no-cache          neither use nor fill the cache of scaled tiles\n"
            "  --quick-decode      decode each stored tile at 1/2, 1/4 or 1/8 of its size when its cut\n"
            "                      is still at least twice the tile size: tiles not in the cache are\n"
            "                      made faster and differ slightly from those of the full decode\n"
            "  --dry-run           print the plan instead of rendering: the mosaic's name, format and\n"
            "                      its limits, grid, tile and mosaic size, the memory needed and free,\n"
            "                      the tiles of the databases and each question the render would\n"
            "                      ask; writes nothing (exit status 1 when the render is refused)\n"
            "  --quiet             no progress on standard error\n"
            "  -h, --help          show this help\n"
            "\n"
            "Tiles scaled for a render are kept in $XDG_CACHE_HOME/pixadra/tiles (default\n"
            "~/.cache/pixadra/tiles), so that a render with the same tile size and shape from the\n"
            "same pictures decodes none of them again. An entry is named after the bytes its tile\n"
            "is stored as, so changed or re-created databases find no old entries; a damaged entry\n"
            "is never used. Renders running at the same time share the cache safely.\n"
            "\n"
            "Ctrl-C stops the render at its next row of tiles: nothing is written, an earlier mosaic\n"
            "and its table stay as they were, and the exit status is 130.\n",
        {{"databases", true},
         {"use", true, true},
         {"input", true},
         {"output", true},
         {"tiles", true},
         {"tile-width", true},
         {"shape", true},
         {"max-uses", true},
         {"sources-table"},
         {"dpi", true},
         {"print-width", true},
         {"quality", true},
         {"seed", true},
         {"min-distance", true},
         {"assignment", true},
         {"min-uses", true},
         {"match", true},
         {"color-correction", true},
         {"report", true},
         kMaxPixelsOption,
         {"yes"},
         {"cache-size", true},
         {"no-cache"},
         {"quick-decode"},
         {"dry-run"},
         {"quiet"}},
        0,
        RunRender};
    return command;
}

}  // namespace pixadra::cli
