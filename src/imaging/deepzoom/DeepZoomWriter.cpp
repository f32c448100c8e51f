/*
 * Turns a picture fed top to bottom into a Deep Zoom pyramid inside a DeepZoomStaging folder. Each
 * row given to AddRows enters the top level's TileRowBuffer. At every level above 0, a row waits
 * for its partner, and HalveRows turns the pair into one row of the level below, recursing down to
 * level 0. When a buffer fills a tile row, it calls WriteTileRow, which cuts the row into JPEG
 * tiles, spread over the WorkerTeam by column. Complete flushes unpaired rows and writes the
 * description, viewer and page; Publish or Commit then hand over to the staging. Guarded makes any
 * failure final.
 */
#include "imaging/deepzoom/DeepZoomWriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "imaging/Bitmap.h"
#include "imaging/Halving.h"
#include "imaging/JpegEncoder.h"
#include "imaging/deepzoom/DeepZoomDescription.h"
#include "imaging/deepzoom/DeepZoomPage.h"
#include "imaging/deepzoom/TileRowBuffer.h"
#include "imaging/deepzoom/ViewerLibrary.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

// Larger tiles would only cost memory: viewers ask for 256 to 1024 pixels.
constexpr int kLargestTileSize = 8192;

void Require(bool ok, const std::string& what) {
    if (!ok) throw SizeError("A zoomable mosaic cannot be made with " + what);
}

// Only quality, dots per inch and tile size are range-checked here; width, height and overlap go
// to DeepZoomLayout as given.
DeepZoomLayout CheckedLayout(int width, int height, const DeepZoomOptions& options) {
    Require(options.quality >= 1 && options.quality <= 100,
            "JPEG quality " + std::to_string(options.quality));
    Require(options.dotsPerInch >= 0 && options.dotsPerInch <= 65535,
            std::to_string(options.dotsPerInch) + " dots per inch");
    Require(options.tileSize >= 1 && options.tileSize <= kLargestTileSize,
            "tiles of " + std::to_string(options.tileSize) + " pixels");
    return DeepZoomLayout(width, height, options.tileSize, options.overlap);
}

// An empty folder means the program's own viewer. A given one must hold kViewerScript, and it is
// returned with a trailing slash so callers can append names.
std::string CheckedViewerLibrary(const std::string& folder) {
    if (folder.empty()) return ViewerLibraryFolder();
    const std::string library = WithTrailingSlash(folder);
    if (!FileExists(library + kViewerScript)) {
        throw FileError("The viewer of zoomable mosaics is missing: \"" + library + "\" holds no " +
                        kViewerScript);
    }
    return library;
}

// Fails with FileError when anything already has that path, since mkdir does not reuse folders.
void MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0) {
        throw FileError("Cannot create \"" + path + "\": " + std::strerror(errno));
    }
}

}  // namespace

// A level's rows on their way: its tile rows, and the row waiting for its partner to be halved
// into the level below.
struct DeepZoomWriter::Level {
    std::unique_ptr<TileRowBuffer> tiles;
    std::vector<uint8_t> waiting;
    bool hasWaiting = false;
    std::vector<uint8_t> halved;
};

// The members are built in declaration order, so CheckedLayout and CheckedViewerLibrary throw
// before staging_ creates any folder.
DeepZoomWriter::DeepZoomWriter(const std::string& target, int width, int height,
                               const DeepZoomOptions& options)
    : layout_(CheckedLayout(width, height, options)),
      options_(options),
      viewerLibrary_(CheckedViewerLibrary(options.viewerLibrary)),
      target_(target),
      staging_(target) {
    const std::string tiles = staging_.Folder() + staging_.TilesName() + "/";
    MakeFolder(tiles);
    // Makes one folder and one TileRowBuffer per level, from 0 up to TopLevel. Each buffer's
    // callback carries its level to WriteTileRow.
    for (int level = 0; level <= layout_.TopLevel(); ++level) {
        MakeFolder(tiles + std::to_string(level));
        auto state = std::make_unique<Level>();
        state->tiles = std::make_unique<TileRowBuffer>(
            layout_, level, [this, level](int tileRow, const uint8_t* rows, std::size_t stride) {
                WriteTileRow(level, tileRow, rows, stride);
            });
        // Level 0 is never halved. Each higher level needs a row of its own width for the waiting
        // row, and a row of the next level's width for the halved result.
        if (level > 0) {
            const std::size_t bytes = static_cast<std::size_t>(layout_.LevelWidth(level)) * 3;
            state->waiting.resize(bytes);
            state->halved.resize(static_cast<std::size_t>(layout_.LevelWidth(level - 1)) * 3);
        }
        levels_.push_back(std::move(state));
    }
    // With a single part, no team is made, and every tile is encoded on the calling thread.
    const int parts = options.threads > 0 ? options.threads : WorkerTeam::DefaultParts();
    if (parts > 1) team_ = std::make_unique<WorkerTeam>(parts);
}

DeepZoomWriter::~DeepZoomWriter() = default;

int64_t DeepZoomWriter::MemoryNeed(int width, int height, const DeepZoomOptions& options) {
    const DeepZoomLayout layout = CheckedLayout(width, height, options);
    const int64_t band = layout.TileSize() + 2 * layout.Overlap();
    int64_t bytes = 0;
    for (int level = 0; level <= layout.TopLevel(); ++level) {
        // The tile row, the row waiting for its partner and the halved row for the level below.
        bytes += (std::min<int64_t>(band, layout.LevelHeight(level)) + 2) * layout.LevelWidth(level) * 3;
    }
    // Per thread, 3 × 256 × 256 × 3 = 589824 bytes with a band of 256: the tile's pixels plus up
    // to twice that for its JPEG stream.
    const int64_t threads = options.threads > 0 ? options.threads : WorkerTeam::DefaultParts();
    // A tile's pixels, and the buffer its JPEG stream grows in (at most twice the pixels).
    return bytes + threads * 3 * band * band * 3;
}

std::size_t DeepZoomWriter::BufferedBytes() const {
    std::size_t bytes = 0;
    for (const auto& level : levels_) {
        bytes += level->tiles->BufferedBytes() + level->waiting.capacity() + level->halved.capacity();
    }
    return bytes;
}

void DeepZoomWriter::Guarded(const std::function<void()>& work) {
    // Once any guarded call has thrown, every later guarded call throws here without touching the
    // rows or files.
    if (failed_) throw PixadraError("The zoomable mosaic \"" + target_ + "\" was abandoned after an error");
    try {
        work();
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void DeepZoomWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    Guarded([&] {
        // Comparing count with Height − rowsAdded_ avoids overflowing rowsAdded_ + count. A count
        // of 0 is accepted and adds nothing.
        if (completed_ || count < 0 || count > layout_.Height() - rowsAdded_) {
            throw PixadraError("The zoomable mosaic \"" + target_ + "\" has " +
                               std::to_string(layout_.Height()) + " rows; " + std::to_string(rowsAdded_) +
                               " were given before " + std::to_string(count) + " more");
        }
        for (int i = 0; i < count; ++i) {
            AddRow(layout_.TopLevel(), rows + static_cast<std::size_t>(i) * stride);
            ++rowsAdded_;
        }
    });
}

// Every row first enters its own level's tile buffer. Example: rows 0 to 4 at one level give
// halved rows from 0+1 and 2+3 to the level below; row 4 waits for Complete.
void DeepZoomWriter::AddRow(int level, const uint8_t* row) {
    Level& state = *levels_[static_cast<std::size_t>(level)];
    state.tiles->AddRow(row);
    if (level == 0) return;
    if (!state.hasWaiting) {
        std::memcpy(state.waiting.data(), row, state.waiting.size());
        state.hasWaiting = true;
        return;
    }
    HalveRows(state.waiting.data(), row, layout_.LevelWidth(level), state.halved.data());
    state.hasWaiting = false;
    AddRow(level - 1, state.halved.data());
}

// `rows` points at the first row of the tile row's band. Each tile's pixels start rect.x × 3 bytes
// into every row, and the tile is saved as COLUMN_ROW.jpg under the level's folder.
void DeepZoomWriter::WriteTileRow(int level, int tileRow, const uint8_t* rows, std::size_t stride) {
    const std::string prefix = staging_.TilesName() + "/" + std::to_string(level) + "/";
    auto writeTile = [&](int column) {
        const PixelRect rect = layout_.TileRect(level, column, tileRow);
        Bitmap tile(rect.width, rect.height);
        for (int y = 0; y < rect.height; ++y) {
            std::memcpy(tile.Row(y),
                        rows + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(rect.x) * 3,
                        tile.Stride());
        }
        const std::vector<uint8_t> jpeg = EncodeJpeg(tile, options_.quality, options_.dotsPerInch);
        WriteFile(prefix + std::to_string(column) + "_" + std::to_string(tileRow) + ".jpg", jpeg.data(),
                  jpeg.size());
    };
    const int columns = layout_.Columns(level);
    // Columns are encoded concurrently, and writeTile shares only read-only state and its own
    // column's file.
    if (team_ && columns > 1) {
        team_->RunEach(columns, writeTile);
    } else {
        for (int column = 0; column < columns; ++column) writeTile(column);
    }
}

// A new file in the staging folder. Errors name the file where it will be: the staging folder
// is only a detail of how it gets there.
void DeepZoomWriter::WriteFile(const std::string& relative, const void* data, std::size_t size) const {
    int error = 0;
    File file = File::TryCreateNew(staging_.Folder() + relative, error);
    const std::string shown = FolderOf(target_) + relative;
    if (!file.IsOpen()) throw FileError("Cannot create \"" + shown + "\": " + std::strerror(error));
    // Later write errors also name the path beside the target, not the staging folder.
    file.ReportAs(shown);
    file.WriteAll(data, size);
}

void DeepZoomWriter::Complete() {
    // The early return lets Publish and Commit call Complete again, after a completed writer,
    // without a second flush.
    if (completed_) return;
    Guarded([&] {
        if (rowsAdded_ != layout_.Height()) {
            throw PixadraError("The zoomable mosaic \"" + target_ + "\" got " + std::to_string(rowsAdded_) +
                               " of its " + std::to_string(layout_.Height()) + " rows");
        }
        // A last row without partner makes a row of the level below on its own.
        for (int level = layout_.TopLevel(); level > 0; --level) {
            Level& state = *levels_[static_cast<std::size_t>(level)];
            if (!state.hasWaiting) continue;
            HalveRows(state.waiting.data(), nullptr, layout_.LevelWidth(level), state.halved.data());
            state.hasWaiting = false;
            AddRow(level - 1, state.halved.data());
        }
        for (const auto& level : levels_) {
            if (!level->tiles->Complete()) throw PixadraError("A level of \"" + target_ + "\" lacks rows");
        }
        // The description, viewer and page are written only after every level is complete, so
        // Commit finds all three parts in the staging folder.
        const std::string description = DeepZoomDescription(layout_);
        WriteFile(staging_.DescriptionName(), description.data(), description.size());
        CopyViewerLibrary(viewerLibrary_, staging_.Folder() + staging_.TilesName() + "/" + kViewerFolderName);
        const std::string page = DeepZoomPage(staging_.Name(), layout_);
        WriteFile(staging_.PageName(), page.data(), page.size());
        completed_ = true;
    });
}

void DeepZoomWriter::Publish(const DeepZoomStaging::StepHook& hook) {
    Complete();
    // Publishing runs inside Guarded, so once it fails, the writer refuses any further rows or
    // publishing.
    Guarded([&] { staging_.Publish(hook); });
}

void DeepZoomWriter::Commit() {
    Complete();
    Guarded([&] { staging_.Commit(); });
}

void DeepZoomWriter::CleanUp() {
    // Not guarded, so it runs even after a failure. Before the commit point,
    // DeepZoomStaging::CleanUp does nothing.
    staging_.CleanUp();
}

}  // namespace pixadra
