/*
 * Builds the mosaic bitmap from a grid of cells: each found cell gets its database tile, decoded,
 * cut to the shape, scaled to the cell's size and optionally moved towards the cell's colour.
 * ComposeMosaic checks the tile area, sizes a TBigBmp as columns × tile width by rows × tile
 * height, then either decodes a tile for every cell, column by column (ComposeEveryCell), or hands
 * the grid to TilePainter. TilePainter decodes each distinct tile once and paints all its cells on
 * worker threads. Both paths report progress as a percentage of cells in column-major order.
 * Afterwards cancellation is checked, the optional rowsComposed callback receives converted rows,
 * and `save` receives the bitmap.
 */
#include "reference/Composition.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/database/DamagedTile.h"
#include "engine/database/TileDecoding.h"
#include "engine/render/BigBmp.h"
#include "engine/render/ColorCorrection.h"
#include "engine/session/CellGrid.h"
#include "engine/session/Session.h"
#include "engine/tilecache/ScaledTiles.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/Rounding.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

// Position of one cell in the grid, column first.
struct CellAt {
    int32_t column;
    int32_t row;
};

// The tile of one cell, read from its database, decoded, cut to the shape and scaled.
Bitmap ScaledTile(const std::string& databaseFolder, const TTile& cell, TileShape shape,
                  DecodingTileSource& tiles, TilePixels size) {
    // A tile is located by its database file (folder plus name), its offset and its size in that
    // file.
    return tiles.Scaled(
        {databaseFolder + cell.DataBaseName, cell.DataOffset, cell.DataSize, size.width, size.height, shape});
}

// What SetPixel would store for every pixel of the tile, a whole row at a time. A block that
// does not lie inside the mosaic goes pixel by pixel, so SetPixel raises its own error.
void PaintTile(TBigBmp& mosaic, const Bitmap& tile, int64_t x0, int64_t y0) {
    // Index of the block's last pixel in the row-major mosaic. The fast path needs the block to
    // start inside, end within the width and end before PixelCount. For example, in a mosaic 100
    // wide, a 10-wide block at x 95 ends at 105 and goes pixel by pixel.
    const int64_t lastIndex = (y0 + tile.Height() - 1) * mosaic.Width + x0 + tile.Width() - 1;
    const bool inside =
        x0 >= 0 && y0 >= 0 && x0 + tile.Width() <= mosaic.Width && lastIndex < mosaic.PixelCount;
    for (int y = 0; y < tile.Height(); ++y) {
        const uint8_t* source = tile.Row(y);
        if (!inside) {
            for (int x = 0; x < tile.Width(); ++x, source += 3) {
                // The first byte of each pixel goes to bits 16–23, the second to bits 8–15, the
                // third to the low byte, the same packing ComposeEveryCell uses.
                const uint32_t color = source[2] | (uint32_t{source[1]} << 8) | (uint32_t{source[0]} << 16);
                mosaic.SetPixel(static_cast<int32_t>(x0 + x), static_cast<int32_t>(y0 + y), color);
            }
            continue;
        }
        // In the fast path, each row is written straight into Bits at (y0 + y) × Width + x0.
        uint32_t* target = mosaic.Bits + (y0 + y) * mosaic.Width + x0;
        for (int x = 0; x < tile.Width(); ++x, source += 3)
            target[x] = source[2] | (uint32_t{source[1]} << 8) | (uint32_t{source[0]} << 16);
    }
}

// The scaled tile as it is placed into `cell`: moved towards the cell's colour when asked.
const Bitmap& PlacedTile(const Bitmap& tile, const TTile& cell, int colorCorrection, Bitmap& corrected) {
    // With no correction, the scaled tile itself is returned. Otherwise a copy is corrected in the
    // caller's buffer, so the result is valid only while that buffer is unchanged.
    if (colorCorrection == 0) return tile;
    corrected = tile;
    MoveTowardsColor(corrected, CellMeanColor(cell.Signature), colorCorrection);
    return corrected;
}

int Percent(int64_t done, int64_t cells) {
    // done divided by a hundredth of the cells, truncated. For example, 7 of 21 cells gives 7 /
    // 0.21 = 33.3, so 33. Callers pass at least one cell.
    return static_cast<int>(Trunc(static_cast<long double>(done) / (static_cast<long double>(cells) / 100)));
}

void ComposeEveryCell(const Session& session, const CellGrid& grid, TBigBmp& mosaic, TileShape shape,
                      DecodingTileSource& tiles, const std::string& databaseFolder, TilePixels size,
                      int colorCorrection, const Progress& progress) {
    // One buffer is reused for the corrected copy of every cell.
    Bitmap corrected;
    const int columns = GridColumns(grid), rows = GridRows(grid);
    for (int c = 0; c < columns; ++c) {
        StopIfCancelled(session);  // the grid is stored column by column: one column at a time
        for (int r = 0; r < rows; ++r) {
            const TTile& cell = grid[c][r];
            // Cells without a tile are skipped with no update. The next found cell's index c ×
            // rows + r + 1 still counts them.
            if (!cell.Found) continue;
            const Bitmap scaled = ScaledTile(databaseFolder, cell, shape, tiles, size);
            const Bitmap& tile = PlacedTile(scaled, cell, colorCorrection, corrected);
            // 64-bit offsets, so column × width cannot overflow before SetPixel checks the
            // position.
            const int64_t x0 = int64_t{c} * size.width, y0 = int64_t{r} * size.height;
            for (int y = 0; y < tile.Height(); ++y) {
                const uint8_t* source = tile.Row(y);
                for (int x = 0; x < tile.Width(); ++x, source += 3) {
                    // Adding the shifted bytes gives the same value as PaintTile's OR, since the
                    // three fields do not overlap.
                    const uint32_t color = source[2] + 256u * source[1] + 65536u * source[0];
                    mosaic.SetPixel(static_cast<int32_t>(x0 + x), static_cast<int32_t>(y0 + y), color);
                }
            }
            progress.Update(Percent(int64_t{c} * rows + r + 1, int64_t{columns} * rows));
        }
    }
}

// Each distinct tile (database, offset, size) is decoded once and painted into all of its
// cells; the cells' blocks do not overlap, so the order of painting does not matter. Tiles are
// taken in the order of their first cell, and the error of the earliest failing one is the one
// reported, as in the cell-by-cell composition.
class TilePainter {
  public:
    // Groups the found cells by tile key (database name, offset, size). Keys are numbered in the
    // order of their first cell, column by column. For example, cells using tiles A, B, A give
    // tileCells_ {{0, 2}, {1}}.
    TilePainter(const CellGrid& grid, TBigBmp& mosaic, TileShape shape, DecodingTileSource& tiles,
                const std::string& folder, TilePixels size, int colorCorrection)
        : grid_(grid),
          mosaic_(mosaic),
          shape_(shape),
          tiles_(tiles),
          folder_(folder),
          size_(size),
          colorCorrection_(colorCorrection) {
        const int columns = GridColumns(grid), rows = GridRows(grid);
        std::map<std::tuple<std::string, int32_t, int32_t>, int32_t> keys;
        for (int c = 0; c < columns; ++c) {
            for (int r = 0; r < rows; ++r) {
                const TTile& cell = grid[c][r];
                if (!cell.Found) continue;
                auto [it, added] = keys.try_emplace({cell.DataBaseName, cell.DataOffset, cell.DataSize},
                                                    static_cast<int32_t>(tileCells_.size()));
                // A new key takes the next index, so task order follows first appearance.
                if (added) tileCells_.emplace_back();
                tileCells_[static_cast<std::size_t>(it->second)].push_back(
                    static_cast<int32_t>(cells_.size()));
                cells_.push_back({c, r});
            }
        }
        // One done flag per found cell, all false at first. Workers set them, and part 0 reads
        // them.
        cellDone_ = std::make_unique<std::atomic<bool>[]>(cells_.size());
        // One error slot per distinct tile. Each task writes only its own slot, so no lock is
        // needed.
        errors_.resize(tileCells_.size());
    }

    // Stops taking tiles once `cancel` is set and then throws Cancelled.
    void Run(int threads, const Progress& progress, const std::atomic<bool>& cancel) {
        const int columns = GridColumns(grid_), rows = GridRows(grid_);
        // No more workers than distinct tiles, but at least one.
        WorkerTeam team(static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads),
                                                               std::max<std::size_t>(tileCells_.size(), 1))));
        std::size_t reported = 0;
        // Walks cells_ in order from `reported` and stops at the first cell not yet done.
        // Percentages therefore only rise, although tiles finish out of order. The acquire load
        // pairs with Paint's release store.
        auto report = [&] {
            for (; reported < cells_.size() && cellDone_[reported].load(std::memory_order_acquire);
                 ++reported) {
                const CellAt at = cells_[reported];
                progress.Update(Percent(int64_t{at.column} * rows + at.row + 1, int64_t{columns} * rows));
            }
        };
        team.Run([&](int part) {
            for (;;) {
                // Tasks are handed out by an atomic counter. A worker stops past the last tile, or
                // past the earliest failure so far. Tasks before that failure still run, so a
                // lower failing task can still replace it.
                const int32_t task = nextTask_.fetch_add(1);
                if (task >= static_cast<int32_t>(tileCells_.size()) || task > firstFailure_.load()) return;
                if (cancel.load()) return;  // a tile at a time: each paints its cells whole
                Paint(task);
                // Only part 0 reports, so `reported` and `progress` are used by one thread. It
                // stops reporting once any tile has failed.
                if (part == 0 && firstFailure_.load() == kNoFailure) report();
            }
        });
        // After all workers have returned, the error of the lowest failing tile is rethrown. A
        // failure takes precedence over cancellation.
        if (firstFailure_.load() != kNoFailure) std::rethrow_exception(errors_[firstFailure_.load()]);
        if (cancel.load()) throw Cancelled();
        // A last pass reports the cells that other parts finished after part 0's last report.
        report();
    }

  private:
    // INT32_MAX as "no failure", so every task number compares below it.
    static constexpr int32_t kNoFailure = INT32_MAX;

    void Paint(int32_t task) {
        const std::vector<int32_t>& cells = tileCells_[static_cast<std::size_t>(task)];
        try {
            // The tile is decoded once, using the first cell's data. All cells of the task share
            // the same key.
            const CellAt first = cells_[static_cast<std::size_t>(cells.front())];
            const Bitmap tile = ScaledTile(folder_, grid_[first.column][first.row], shape_, tiles_, size_);
            Bitmap corrected;
            for (int32_t index : cells) {
                const CellAt at = cells_[static_cast<std::size_t>(index)];
                PaintTile(mosaic_, PlacedTile(tile, grid_[at.column][at.row], colorCorrection_, corrected),
                          int64_t{at.column} * size_.width, int64_t{at.row} * size_.height);
                // Marks the cell as painted. The release store makes its pixels visible before the
                // flag can be seen set.
                cellDone_[static_cast<std::size_t>(index)].store(true, std::memory_order_release);
            }
        } catch (...) {
            errors_[static_cast<std::size_t>(task)] = std::current_exception();
            int32_t seen = firstFailure_.load();
            // Lowers firstFailure_ to this task only if it is smaller. A failed exchange reloads
            // `seen`, and the loop retries while this task is still smaller.
            while (task < seen && !firstFailure_.compare_exchange_weak(seen, task)) {
            }
        }
    }

    const CellGrid& grid_;
    TBigBmp& mosaic_;
    TileShape shape_;
    DecodingTileSource& tiles_;
    // The painter keeps references, so the grid, mosaic, tile source and folder string must
    // outlive it, as they do in ComposeMosaic.
    const std::string& folder_;
    TilePixels size_;
    int colorCorrection_;
    std::vector<CellAt> cells_;                      // cells with a tile, column by column
    std::vector<std::vector<int32_t>> tileCells_;    // per distinct tile: its cells
    std::unique_ptr<std::atomic<bool>[]> cellDone_;  // per cell with a tile
    std::vector<std::exception_ptr> errors_;         // per distinct tile
    std::atomic<int32_t> nextTask_{0};
    std::atomic<int32_t> firstFailure_{kNoFailure};
};

}  // namespace

std::unique_ptr<TBigBmp> ComposeMosaic(const Session& session, const CellGrid& grid, int64_t targetArea,
                                       TileShape shape, const std::string& databaseFolder,
                                       const std::function<void(const TBigBmp&)>& save,
                                       const Progress& progress, const CompositionOptions& options) {
    const int columns = GridColumns(grid), rows = GridRows(grid);
    // The area must be non-negative and fit in 32 bits before it is turned into a tile size.
    if (targetArea < 0 || targetArea > INT32_MAX)
        throw SizeError("A tile area of " + std::to_string(targetArea) + " pixels is not possible");
    const TilePixels size = MosaicTileSize(targetArea, shape);
    // An empty grid is let through even with a zero tile size, and it gives an empty mosaic.
    if (columns > 0 && rows > 0 && (size.width <= 0 || size.height <= 0)) {
        throw SizeError("A tile area of " + std::to_string(targetArea) +
                        " pixels gives no whole tile of shape " + std::to_string(ShapeCode(shape)));
    }
    const int64_t width = int64_t{columns} * size.width, height = int64_t{rows} * size.height;
    // The size is checked at 64 bits before it is narrowed for the TBigBmp constructor.
    TBigBmp::CheckSize(width, height);
    auto mosaic = std::make_unique<TBigBmp>(static_cast<int32_t>(width), static_cast<int32_t>(height));

    // The tile source is shared by both paths and limited by the session's picture ceiling.
    DecodingTileSource decoding(targetArea, session.pictureCeiling);
    if (progress.Both()) progress.Begin(GetLanguageWord(session.messages, "GaugeMessages", "CreatePicture"));
    try {
        if (options.decodeEveryCell) {
            ComposeEveryCell(session, grid, *mosaic, shape, decoding, databaseFolder, size,
                             options.colorCorrection, progress);
        } else {
            TilePainter painter(grid, *mosaic, shape, decoding, databaseFolder, size,
                                options.colorCorrection);
            painter.Run(options.threads > 0 ? options.threads : WorkerTeam::DefaultParts(), progress,
                        session.cancel);
        }
    } catch (const DamagedTileError& error) {
        // Errors from a damaged tile are rethrown through WithListedName with the database folder.
        // Other errors pass on unchanged.
        throw WithListedName(session.messages, error, databaseFolder);
    }
    StopIfCancelled(session);  // nothing is written for a mosaic that was stopped
    if (options.rowsComposed && mosaic->Height > 0) {
        // Buffer for one converted row, 3 bytes per pixel plus one, reused for every row.
        std::vector<uint8_t> row(static_cast<std::size_t>(mosaic->Width) * 3 + 1);
        // The callback receives the row range 0 to Height and a function that converts row y. Each
        // returned pointer is overwritten by the next call.
        options.rowsComposed(0, mosaic->Height, [&](int y) {
            mosaic->ConvertRow(y, row.data());
            return static_cast<const uint8_t*>(row.data());
        });
    }
    // The bitmap is saved before progress ends and before it is returned.
    save(*mosaic);
    progress.End();
    return mosaic;
}

void CreatePicture(const Session& session, const CellGrid& grid, const std::string& outputFile,
                   int64_t targetArea, TileShape shape, const std::string& databaseFolder,
                   const Progress& progress, const CompositionOptions& options) {
    // CreatePicture supplies a save that writes the mosaic to outputFile, and it drops the
    // returned bitmap.
    ComposeMosaic(
        session, grid, targetArea, shape, databaseFolder,
        [&outputFile](const TBigBmp& mosaic) { mosaic.SaveToFile(outputFile); }, progress, options);
}

}  // namespace pixadra
