#include "engine/render/RenderPlan.h"

#include <algorithm>
#include <initializer_list>
#include <limits>

#include "engine/matching/EmptyCellBound.h"
#include "engine/render/TileSupply.h"
#include "imaging/BmpWriter.h"
#include "imaging/MosaicFiles.h"
#include "imaging/deepzoom/DeepZoomWriter.h"
#include "support/Errors.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

// The product in 64 bits, held at the largest value where it would not fit.
int64_t SaturatedProduct(std::initializer_list<int64_t> factors) {
    int64_t product = 1;
    for (int64_t factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product)) return std::numeric_limits<int64_t>::max();
    }
    return product;
}

// Rows a format's writer holds besides the band: a BMP turns the band upside down, a TIFF
// keeps a row of tiles and its compressed copy, libjpeg a few rows of blocks.
int64_t WriterRows(MosaicFormat format, int bandRows) {
    switch (format) {
        case MosaicFormat::Bmp:
            return bandRows;
        case MosaicFormat::Png:
            return 2;
        case MosaicFormat::Tiff:
            return 2 * 256;
        case MosaicFormat::Jpeg:
            return 2 * 16 + 2;  // and the lossless copy's row
        case MosaicFormat::DeepZoom:
            return 0;  // its own need is counted whole (DeepZoomWriter::MemoryNeed)
    }
    return bandRows;
}

// The band, the writer's rows and the tile cache, without a zoomable mosaic's own writer.
int64_t BandAndCacheMemory(int64_t width, int64_t height, int tileHeight, MosaicFormat format,
                           int64_t tileCacheBytes) {
    const int64_t rowBytes = SaturatedProduct({width, 3});
    const int bandRows = BandTileRows(tileHeight) * std::max(tileHeight, 1);
    const int64_t rows = bandRows + WriterRows(format, bandRows);
    // The cache holds the budget, or one band's tiles when they alone pass it (never more than
    // the band's pixels), and never more than the whole mosaic's pixels.
    const int64_t cache = std::min(std::max(tileCacheBytes, SaturatedProduct({rowBytes, bandRows})),
                                   SaturatedProduct({rowBytes, height}));
    return SaturatedProduct({rowBytes, rows}) + cache;
}

// What the zoomable mosaic's writer holds, asked once; nothing when it cannot take the size.
std::optional<int64_t> DeepZoomNeed(int64_t width, int64_t height) {
    if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
    try {
        return DeepZoomWriter::MemoryNeed(static_cast<int>(width), static_cast<int>(height));
    } catch (const SizeError&) {
        return std::nullopt;
    }
}

std::string Kilobytes(int64_t bytes) {
    return std::to_string(RoundHalfEven(static_cast<long double>(bytes) / 1024));
}

PlanRefusal Refusal(PlanRefusalKind kind, std::string key, std::vector<std::string> args,
                    const RenderPlan& plan) {
    return {kind, {std::move(key), std::move(args)}, plan.grid, plan.width, plan.height};
}

}  // namespace

FormatLimits LimitsOf(MosaicFormat format) {
    if (format == MosaicFormat::Bmp) return {.maxFileBytes = kMaxBmpFileBytes};
    if (format == MosaicFormat::Jpeg) return {.maxSide = kMaxJpegMosaicSide};
    return {};
}

int64_t BandRenderMemory(int64_t width, int64_t height, int tileHeight, MosaicFormat format,
                         int64_t tileCacheBytes) {
    const int64_t writer = format == MosaicFormat::DeepZoom
                               ? DeepZoomNeed(width, height).value_or(std::numeric_limits<int64_t>::max() / 2)
                               : 0;
    return BandAndCacheMemory(width, height, tileHeight, format, tileCacheBytes) + writer;
}

PlannedRender PlanRender(const RenderRequest& request, PictureSize picture, int64_t availableMemory) {
    if (request.tileWidth < 1 || request.tileHeight < 1) {
        throw SizeError("A tile of " + std::to_string(request.tileWidth) + " x " +
                        std::to_string(request.tileHeight) + " pixels is not possible");
    }
    RenderPlan plan;
    plan.outputPath = MosaicOutputName(request.outputPath);
    plan.format = MosaicFormatOf(plan.outputPath);
    plan.limits = LimitsOf(plan.format);
    plan.targetArea = int64_t{request.tileWidth} * request.tileHeight;
    plan.tile = MosaicTileSize(plan.targetArea, request.shape);

    // The size recorded when the picture was chosen must give cells as well; callers that
    // recorded none take the picture's own.
    const PictureSize recorded{request.inputWidth > 0 ? request.inputWidth : picture.width,
                               request.inputHeight > 0 ? request.inputHeight : picture.height};
    const GridSize recordedGrid =
        CalcTileGrid(recorded.width, recorded.height, request.tileCount, request.shape);
    plan.grid = CalcTileGrid(picture.width, picture.height, request.tileCount, request.shape);
    if (recordedGrid.Columns <= 0 || recordedGrid.Rows <= 0 || plan.grid.Columns <= 0 ||
        plan.grid.Rows <= 0 || plan.tile.width <= 0 || plan.tile.height <= 0) {
        const PictureSize named = recordedGrid.Columns <= 0 || recordedGrid.Rows <= 0 ? recorded : picture;
        return Refusal(
            PlanRefusalKind::NoCell, "TooManyTilesForPicture",
            {std::to_string(named.width), std::to_string(named.height), std::to_string(request.tileCount)},
            plan);
    }
    plan.width = int64_t{plan.grid.Columns} * plan.tile.width;
    plan.height = int64_t{plan.grid.Rows} * plan.tile.height;

    const std::vector<std::string> size = {std::to_string(plan.width), std::to_string(plan.height)};
    if (!MosaicFormatAvailable(plan.format))
        return Refusal(PlanRefusalKind::FormatNotAvailable, "FormatNotAvailable",
                       {MosaicFormatName(plan.format)}, plan);
    if (plan.width > INT32_MAX || plan.height > INT32_MAX)
        return Refusal(PlanRefusalKind::SidesTooLarge, "MosaicSidesTooLarge", size, plan);
    if (plan.format == MosaicFormat::Bmp && !BmpFits24(plan.width, plan.height))
        return Refusal(PlanRefusalKind::BmpTooLarge, "MosaicTooLarge", size, plan);
    int64_t writerNeed = 0;
    if (plan.format == MosaicFormat::DeepZoom) {
        const std::optional<int64_t> need = DeepZoomNeed(plan.width, plan.height);
        if (!need) return Refusal(PlanRefusalKind::SidesTooLarge, "MosaicSidesTooLarge", size, plan);
        writerNeed = *need;
    }
    if (plan.format == MosaicFormat::Jpeg &&
        (plan.width > kMaxJpegMosaicSide || plan.height > kMaxJpegMosaicSide))
        return Refusal(PlanRefusalKind::JpegTooLarge, "JpegTooLarge",
                       {size[0], size[1], std::to_string(kMaxJpegMosaicSide)}, plan);

    plan.memoryNeed = BandAndCacheMemory(plan.width, plan.height, plan.tile.height, plan.format,
                                         request.bands.tileCacheBytes) +
                      writerNeed;
    plan.memoryAvailable = availableMemory;
    return plan;
}

std::optional<PlanMessage> MemoryWarning(const RenderPlan& plan) {
    if (!plan.MemoryShort()) return std::nullopt;
    return PlanMessage{"NotEnoughMemory", {Kilobytes(plan.memoryAvailable), Kilobytes(plan.memoryNeed)}};
}

std::optional<SupplyWarning> TileSupplyWarning(const RenderPlan& plan, const RenderRequest& request,
                                               int64_t loadedTiles) {
    const int64_t cells = int64_t{plan.grid.Columns} * plan.grid.Rows;
    if (request.minDistance > 0) {
        const int64_t empty = MostCellsWithoutTile(plan.grid.Columns, plan.grid.Rows, loadedTiles,
                                                   request.useLimit, request.minDistance);
        if (empty <= 0) return std::nullopt;
        return SupplyWarning{{"MinDistanceLeavesCellsEmpty", {std::to_string(empty)}}, std::nullopt};
    }
    const int64_t rounds = RoundHalfEven(static_cast<long double>(request.tileCount) / request.useLimit);
    if (rounds < loadedTiles) return std::nullopt;
    // The highest tile index with, after it, how many cells stay white; or, when the tiles just
    // suffice, that they will be used up to the limit. "MoreTilesAsInDatabase" keeps its one
    // argument, so language files written for it still read right.
    const int64_t white = CellsWithoutTile(cells, loadedTiles, request.useLimit);
    if (white > 0) {
        return SupplyWarning{{"MoreTilesAsInDatabase", {std::to_string(loadedTiles - 1)}},
                             PlanMessage{"MoreTilesCellsLeftWhite",
                                         {std::to_string(loadedTiles), std::to_string(request.useLimit),
                                          std::to_string(white), std::to_string(cells)}}};
    }
    return SupplyWarning{{"TilesUsedToTheLimit", {std::to_string(cells), std::to_string(request.useLimit)}},
                         std::nullopt};
}

}  // namespace pixadra
