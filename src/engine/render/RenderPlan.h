#pragma once
// The plan of a render, decided from the request, the picture's size and the free memory alone:
// the grid, the tiles, the mosaic's size in its format, the memory its band-wise render holds and
// the questions the user must answer. The options page shows it, `pixadra-cli render --dry-run`
// prints it and the render job follows it, so all three decide alike.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/matching/TileGrid.h"
#include "engine/render/BandComposition.h"
#include "engine/render/RenderRequest.h"
#include "imaging/MosaicFormat.h"
#include "imaging/TileShape.h"

namespace pixadra {

// A picture's width and height in pixels.
struct PictureSize {
    int64_t width = 0;
    int64_t height = 0;
};

// Why a mosaic cannot be rendered as asked; each comes with the render's message.
enum class PlanRefusalKind {
    NoCell,              // the picture has too few pixels for the tile count
    FormatNotAvailable,  // this version cannot write the format
    SidesTooLarge,       // a side past 2147483647 pixels, or past what the format's writer takes
    BmpTooLarge,         // a BMP file past 4 GiB
    JpegTooLarge,        // a JPEG side past kMaxJpegMosaicSide
};

// A message of the language file's [Messages] with its arguments.
struct PlanMessage {
    std::string key;
    std::vector<std::string> args;
};

struct PlanRefusal {
    PlanRefusalKind kind = PlanRefusalKind::NoCell;
    PlanMessage message;  // the information the render shows
    GridSize grid;        // the cells the picture would be cut into
    // The mosaic's size in pixels (0 x 0 for NoCell).
    int64_t width = 0;
    int64_t height = 0;
};

// What a format holds at most; 0: no limit of that kind.
struct FormatLimits {
    int64_t maxFileBytes = 0;  // BMP: its 32-bit size field
    int64_t maxSide = 0;       // JPEG: libjpeg's longest side
};
FormatLimits LimitsOf(MosaicFormat format);

struct RenderPlan {
    std::string outputPath;  // the name written (MosaicOutputName)
    MosaicFormat format = MosaicFormat::Bmp;
    FormatLimits limits;
    GridSize grid;           // the cells the picture is cut into
    int64_t targetArea = 0;  // tile width x height as asked
    TilePixels tile;         // a tile's size in the mosaic
    int64_t width = 0;       // the mosaic's pixels
    int64_t height = 0;
    int64_t memoryNeed = 0;  // bytes the band-wise render holds at its peak (BandRenderMemory)
    int64_t memoryAvailable = 0;

    // The question "NotEnoughMemory" must be answered before the render goes on.
    bool MemoryShort() const { return memoryAvailable - memoryNeed <= 0; }
};

// The plan, or why there is none. `picture` is the picture's size as it is cut now; the request's
// inputWidth and inputHeight, when given, are its size when it was chosen, and a grid without a
// cell for either refuses. Pure: reads no file and asks nothing. Throws SizeError for a tile of
// less than a pixel.
using PlannedRender = std::variant<RenderPlan, PlanRefusal>;
PlannedRender PlanRender(const RenderRequest& request, PictureSize picture, int64_t availableMemory);

// The question before a render whose memory may not hold it, with available and needed
// kilobytes; none when the memory suffices.
std::optional<PlanMessage> MemoryWarning(const RenderPlan& plan);

// The question before a render with too few tiles: the message and the postscript under it;
// none when the `loadedTiles` suffice for the grid and the request's use limit (and minimum
// distance: "MinDistanceLeavesCellsEmpty" with the most cells that may stay without tile).
struct SupplyWarning {
    PlanMessage message;
    std::optional<PlanMessage> postscript;
};
std::optional<SupplyWarning> TileSupplyWarning(const RenderPlan& plan, const RenderRequest& request,
                                               int64_t loadedTiles);

// Bytes the band-wise render of a width x height mosaic of tiles `tileHeight` pixels high
// holds at its peak: the band, the writer's own rows, and the tile cache (at most the budget or
// one band's tiles, whichever is more, and never more than the mosaic's own pixels).
int64_t BandRenderMemory(int64_t width, int64_t height, int tileHeight, MosaicFormat format,
                         int64_t tileCacheBytes = kDefaultTileCacheBytes);

}  // namespace pixadra
