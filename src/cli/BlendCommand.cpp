// pixadra-cli blend: the cross-fade of a finished mosaic with its picture, saved over the mosaic.
#include <cstdio>
#include <string>

#include "cli/Command.h"
#include "cli/Console.h"
#include "cli/ExitStatus.h"
#include "cli/PictureCeilingOption.h"
#include "cli/SignalHandling.h"
#include "cli/TileShape.h"
#include "engine/crossfade/BandCrossFade.h"
#include "engine/crossfade/CrossFade.h"
#include "engine/session/Session.h"
#include "imaging/Bitmap.h"
#include "imaging/PictureLoader.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/SystemInfo.h"

namespace pixadra::cli {
namespace {

// Reads the arguments, builds a CrossFadeRequest and saves the faded mosaic through
// CrossFadeMosaicFile. A refusal prints its messages and returns kExitError; Ctrl-C returns
// kExitInterrupted; any other exception goes on to the caller.
int RunBlend(Session& session, const ParsedArguments& args) {
    const std::string input = args.Required("input");
    const std::string mosaic = args.Required("mosaic");
    // --tiles and --factor are checked with Has first, so the defaults given to Integer never
    // stand in for a missing value.
    if (!args.Has("tiles"))
        throw UsageError("--tiles is required (the tile count the mosaic was rendered with)");
    const int64_t tiles = args.Integer("tiles", 1000, 10, 100000000);
    // Without --shape the mosaic is taken to be landscape.
    const TileShape shape = ParseShape(args.Value("shape", "landscape"));
    if (!args.Has("factor")) throw UsageError("--factor is required");
    // The percent is the picture's share, 0 to 100: 0 keeps the mosaic and 100 gives the picture
    // alone.
    const int factor = static_cast<int>(args.Integer("factor", 0, 0, 100));
    const int quality = static_cast<int>(args.Integer("quality", 90, 1, 100));
    ApplyMaxPixels(args, session);

    Console console(session.messages, args.Has("quiet"), false);
    CrossFadeFailure failure;
    // The request carries a pointer to session.cancel, so the cross-fade sees the flag the
    // interrupt scope sets.
    const CrossFadeRequest request{.mosaicPath = mosaic,
                                   .inputPath = input,
                                   .tileCount = tiles,
                                   .shape = shape,
                                   .blendPercent = factor,
                                   .ceiling = session.pictureCeiling,
                                   .losslessCopyFolder = UserCacheFolder(),
                                   .quality = quality,
                                   .cancel = &session.cancel};
    // In the mosaic's own format, band by band, written beside it and renamed over it: a failed
    // or stopped save leaves the mosaic as it was.
    bool faded = false;
    // Only Cancelled is caught here; any other exception goes on to the caller.
    try {
        // Ctrl-C stops the cross-fade between its bands; the mosaic is then not touched.
        InterruptScope interrupts(session.cancel);
        // On false, failure says what went wrong, and the mosaic file is not replaced.
        faded = CrossFadeMosaicFile(request, &failure);
    } catch (const Cancelled&) {
        std::fputs("pixadra-cli: interrupted; the mosaic is unchanged\n", stderr);
        return kExitInterrupted;
    }
    if (!faded) {
        // The failure messages come first, then the picture's refusal when it has a message, then
        // a closing line naming both files. The code is returned, not thrown, so that all these
        // lines are printed.
        ShowCrossFadeFailure(session.messages, failure);
        if (!failure.picture.message.empty()) {
            std::fprintf(stderr, "pixadra-cli: %s\n", PictureRefusal(failure.picture).c_str());
        }
        std::fprintf(stderr,
                     "pixadra-cli: cannot cross-fade the mosaic \"%s\" with the picture \"%s\"; the mosaic "
                     "is unchanged\n",
                     mosaic.c_str(), input.c_str());
        return kExitError;
    }
    return kExitDone;
}

}  // namespace

// Built once, as a function-local static, like the other commands; no positional arguments are
// taken.
const Command& BlendCommand() {
    static const Command command{
        "blend",
        "cross-fade a finished mosaic with its picture, saved over the mosaic",
        "Usage: pixadra-cli blend --input PICTURE --mosaic FILE --tiles N [--shape SHAPE] --factor PERCENT\n"
        "\n"
        "Lays PICTURE over the mosaic FILE with PERCENT opacity (0 keeps the mosaic, 100 gives the\n"
        "picture alone) and saves the result over FILE. PICTURE is cut to the area that the mosaic's\n"
        "cells cover, so --tiles and --shape must be those the mosaic was rendered with; a mosaic\n"
        "whose size does not fit them is refused. FILE must be a mosaic as render writes it (BMP,\n"
        "PNG, TIFF or JPEG) and not PICTURE itself; anything else is refused and left as it is. The\n"
        "result is written in FILE's format, with its print resolution, a band at a time. A JPEG is\n"
        "faded from the lossless copy its render kept in the cache folder when there is one.\n"
        "\n"
        "Options:\n"
        "  --input PICTURE    the picture the mosaic was rendered from\n"
        "  --mosaic FILE      the mosaic (as printed by render)\n"
        "  --tiles N          the mosaic's tile count, 10 to 100000000\n"
        "  --shape SHAPE      landscape (default), portrait or square\n"
        "  --factor PERCENT   share of the picture, 0 to 100\n"
        "  --quality Q        JPEG quality of a faded JPEG, 1 to 100 (default 90)\n" +
            MaxPixelsHelp(21) +
            "  --quiet            no progress (blending shows none anyway)\n"
            "  -h, --help         show this help\n"
            "\n"
            "Ctrl-C stops the cross-fade before it is saved: the mosaic stays as it was, and the exit\n"
            "status is 130.\n",
        {{"input", true},
         {"mosaic", true},
         {"tiles", true},
         {"shape", true},
         {"factor", true},
         {"quality", true},
         kMaxPixelsOption,
         {"quiet"}},
        0,
        RunBlend};
    return command;
}

}  // namespace pixadra::cli
