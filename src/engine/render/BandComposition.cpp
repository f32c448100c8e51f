/*
 * Composes the mosaic in horizontal bands of whole tile rows. PlanTiles gives each distinct
 * database tile one number and records the bands that use it, so BandTileCache can keep scaled
 * tiles between bands. For each band, the tiles the cache lacks are fetched in parallel from one
 * ScaledTileSource: the caller's, a store-backed one, or plain decoding. They are then copied,
 * colour-corrected per cell when asked, into a white band bitmap whose rows go to every consumer
 * before the cache is told the band is done. All size checks come before any work.
 */
#include "engine/render/BandComposition.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <tuple>

#include "engine/database/DamagedTile.h"
#include "engine/render/ColorCorrection.h"
#include "engine/session/Session.h"
#include "engine/tilecache/BandTileCache.h"
#include "engine/tilecache/ScaledTiles.h"
#include "engine/tilecache/TileCacheStore.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/Rounding.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

constexpr int32_t kNoTile = -1;

// The grid as distinct tiles: which tile each cell shows, the key of each tile, the bands of each.
struct TilePlan {
    // Cell (c, r) is at r * columns + c.
    std::vector<int32_t> cellTile;  // row by row: tile number or kNoTile
    std::vector<ScaledTileKey> keys;
    // Per tile, its band numbers in ascending order without repeats, because rows are visited top
    // to bottom.
    std::vector<std::vector<int32_t>> bandsOfTile;
};

TilePlan PlanTiles(const CellGrid& grid, const std::string& folder, TilePixels size, TileShape shape,
                   int tileRowsPerBand) {
    const int columns = GridColumns(grid), rows = GridRows(grid);
    TilePlan plan;
    plan.cellTile.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), kNoTile);
    // A tile is its database name, offset and size, so cells sharing that triple share one number
    // and one decode.
    std::map<std::tuple<std::string, int32_t, int32_t>, int32_t> numbers;
    for (int r = 0; r < rows; ++r) {
        // For example, with 2 tile rows per band, rows 0 and 1 are band 0 and row 2 is band 1.
        const int32_t band = r / tileRowsPerBand;
        for (int c = 0; c < columns; ++c) {
            const TTile& cell = grid[c][r];
            if (!cell.Found) continue;
            const auto [it, added] = numbers.try_emplace({cell.DataBaseName, cell.DataOffset, cell.DataSize},
                                                         static_cast<int32_t>(plan.keys.size()));
            if (added) {
                // The folder and database name are joined by plain concatenation.
                plan.keys.push_back({folder + cell.DataBaseName, cell.DataOffset, cell.DataSize, size.width,
                                     size.height, shape});
                plan.bandsOfTile.emplace_back();
            }
            plan.cellTile[static_cast<std::size_t>(r) * columns + c] = it->second;
            auto& bands = plan.bandsOfTile[static_cast<std::size_t>(it->second)];
            if (bands.empty() || bands.back() != band) bands.push_back(band);
        }
    }
    return plan;
}

// Scales the tiles a band needs that the cache does not hold, several at once; the error of
// the first of them (row by row) that fails is the one thrown.
// Stops taking tiles once `cancel` is set and then throws Cancelled.
void FetchTiles(const std::vector<int32_t>& missing, const TilePlan& plan, ScaledTileSource& source,
                BandTileCache& cache, WorkerTeam& team, BandStatistics& statistics,
                const std::atomic<bool>& cancel) {
    std::vector<Bitmap> scaled(missing.size());
    std::vector<std::exception_ptr> errors(missing.size());
    // Workers share this counter, so each index is taken by exactly one worker.
    std::atomic<std::size_t> next{0};
    team.Run([&](int) {
        // Cancellation is checked before each new tile; tiles already started finish.
        for (std::size_t i = next++; i < missing.size() && !cancel.load(); i = next++) {
            try {
                scaled[i] = source.Scaled(plan.keys[static_cast<std::size_t>(missing[i])]);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    });
    // Errors are rethrown in the order of `missing`, which is row order, and an error wins over
    // Cancelled.
    for (const std::exception_ptr& error : errors)
        if (error) std::rethrow_exception(error);
    if (cancel.load()) throw Cancelled();
    // The cache is filled only here, once Run has returned and only if every tile succeeded.
    for (std::size_t i = 0; i < missing.size(); ++i) cache.Put(missing[i], std::move(scaled[i]));
    statistics.decodedTiles += static_cast<int64_t>(missing.size());
}

}  // namespace

int BandTileRows(int tileHeight) {
    // Ceiling of kMinBandRows / tileHeight, at least 1: height 10 gives (32 + 9) / 10 = 4 rows,
    // and height 50 gives 1.
    return tileHeight <= 0 ? 1 : std::max(1, (kMinBandRows + tileHeight - 1) / tileHeight);
}

BandStatistics ComposeMosaicInBands(const Session& session, const CellGrid& grid, int64_t targetArea,
                                    TileShape shape, const std::string& databaseFolder,
                                    const std::vector<RowConsumer*>& consumers, const Progress& progress,
                                    const BandOptions& options) {
    const int columns = GridColumns(grid), rows = GridRows(grid);
    if (targetArea < 0 || targetArea > INT32_MAX)
        throw SizeError("A tile area of " + std::to_string(targetArea) + " pixels is not possible");
    const TilePixels size = MosaicTileSize(targetArea, shape);
    // An empty grid passes with a zero tile size and returns early below.
    if (columns > 0 && rows > 0 && (size.width <= 0 || size.height <= 0)) {
        throw SizeError("A tile area of " + std::to_string(targetArea) +
                        " pixels gives no whole tile of shape " + std::to_string(ShapeCode(shape)));
    }
    // Computed in 64 bits so that the INT32_MAX test cannot itself overflow.
    const int64_t width = int64_t{columns} * size.width;
    if (width > INT32_MAX || int64_t{rows} * size.height > INT32_MAX)
        throw SizeError("A mosaic of " + std::to_string(width) + " x " +
                        std::to_string(int64_t{rows} * size.height) + " pixels is not possible");
    const int tileRowsPerBand = BandTileRows(size.height);
    // Checks that one full band bitmap can exist before anything is planned or allocated.
    Bitmap::CheckSize(width, int64_t{tileRowsPerBand} * size.height);
    BandStatistics statistics;
    // An empty grid returns zero statistics without touching the progress or the consumers.
    if (columns <= 0 || rows <= 0) return statistics;

    const TilePlan plan = PlanTiles(grid, databaseFolder, size, shape, tileRowsPerBand);
    statistics.distinctTiles = static_cast<int64_t>(plan.keys.size());
    DecodingTileSource decoding(targetArea, session.pictureCeiling, options.quickDecode);
    std::unique_ptr<CachedTileSource> cached;
    if (options.tiles == nullptr && options.tileStore != nullptr)
        cached = std::make_unique<CachedTileSource>(targetArea, session.pictureCeiling, *options.tileStore,
                                                    options.quickDecode);
    // A caller's source wins, then the tile store, then direct decoding.
    ScaledTileSource& source = options.tiles != nullptr ? *options.tiles
                               : cached                 ? static_cast<ScaledTileSource&>(*cached)
                                                        : decoding;
    BandTileCache cache(plan.bandsOfTile, options.tileCacheBytes);
    const int threads = options.threads > 0 ? options.threads : WorkerTeam::DefaultParts();
    WorkerTeam team(threads);
    Bitmap band(static_cast<int>(width), tileRowsPerBand * size.height);
    const std::size_t tileRowBytes = static_cast<std::size_t>(size.width) * 3;
    // Per tile, the last band in which it was looked up, so a tile in several cells of one band is
    // fetched once.
    std::vector<int32_t> askedInBand(plan.keys.size(), -1);
    Bitmap corrected;
    // Cells per percent: for a 10 x 10 grid this is 1, so after 3 rows the progress is 30.
    const long double hundredth = static_cast<long double>(int64_t{columns} * rows) / 100;

    if (progress.Both()) progress.Begin(GetLanguageWord(session.messages, "GaugeMessages", "CreatePicture"));
    try {
        for (int firstRow = 0, bandIndex = 0; firstRow < rows; firstRow += tileRowsPerBand, ++bandIndex) {
            StopIfCancelled(session);  // nothing is handed on from a band begun after a stop
            const int lastRow = std::min(rows, firstRow + tileRowsPerBand);
            std::vector<int32_t> missing;
            for (int r = firstRow; r < lastRow; ++r)
                for (int c = 0; c < columns; ++c) {
                    const int32_t tile = plan.cellTile[static_cast<std::size_t>(r) * columns + c];
                    if (tile == kNoTile || askedInBand[static_cast<std::size_t>(tile)] == bandIndex) continue;
                    askedInBand[static_cast<std::size_t>(tile)] = bandIndex;
                    if (cache.Find(tile) == nullptr) missing.push_back(tile);
                }
            // A Cancelled or a fetch error thrown here leaves this band unseen by every consumer.
            FetchTiles(missing, plan, source, cache, team, statistics, session.cancel);

            // Whole rows: white where a cell has no tile, the tile's rows copied where it has one.
            const int bandRows = (lastRow - firstRow) * size.height;
            // Only the band's used rows are whitened, since the last band may hold fewer tile
            // rows.
            std::memset(band.Data(), 0xFF, band.Stride() * static_cast<std::size_t>(bandRows));
            for (int r = firstRow; r < lastRow; ++r) {
                const int y0 = (r - firstRow) * size.height;
                for (int c = 0; c < columns; ++c) {
                    const int32_t tile = plan.cellTile[static_cast<std::size_t>(r) * columns + c];
                    if (tile == kNoTile) continue;
                    const Bitmap* placed = cache.Find(tile);
                    if (options.colorCorrection != 0) {
                        // Each cell takes its own tone, so the cached tile stays as it is.
                        corrected = *placed;
                        MoveTowardsColor(corrected, CellMeanColor(grid[c][r].Signature),
                                         options.colorCorrection);
                        placed = &corrected;
                    }
                    const Bitmap& scaled = *placed;
                    const std::size_t x0 = static_cast<std::size_t>(c) * tileRowBytes;
                    for (int y = 0; y < size.height; ++y)
                        std::memcpy(band.Row(y0 + y) + x0, scaled.Row(y), tileRowBytes);
                }
            }
            for (RowConsumer* consumer : consumers) consumer->AddRows(band.Data(), band.Stride(), bandRows);
            // The cache is told only after every consumer has taken the band's rows.
            cache.BandDone(bandIndex);
            ++statistics.bands;
            progress.Update(
                static_cast<int>(Trunc(static_cast<long double>(int64_t{lastRow} * columns) / hundredth)));
        }
    } catch (const DamagedTileError& error) {
        // Only damaged-tile errors are renamed to the listed database name; others, including
        // Cancelled, pass unchanged and progress.End is skipped.
        throw WithListedName(session.messages, error, databaseFolder);
    }
    statistics.peakCacheBytes = cache.PeakBytes();
    if (cached) statistics.storedTiles = cached->Hits();
    progress.End();
    return statistics;
}

}  // namespace pixadra
