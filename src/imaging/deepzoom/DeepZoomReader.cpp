/*
 * Reads a pyramid's top level back as a picture, row by row from the top. The constructor reads
 * the description, fixes the top level's folder, checks that one band of tile rows stays within
 * the pixel ceiling, and sizes band_ for it. ReadRows copies rows out of band_. When a row falls
 * in another tile row, LoadTileRow first decodes each tile of that row, on the worker team when
 * there is one, and keeps only each tile's own pixels.
 */
#include "imaging/deepzoom/DeepZoomReader.h"

#include <algorithm>
#include <cstring>

#include "imaging/PictureLoader.h"
#include "imaging/deepzoom/DeepZoomDescription.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

// The last extension is dropped: "x/pic.dzi" gives "x/pic_files/", and a name without a dot is
// kept whole.
std::string TilesFolder(const std::string& dziPath) {
    const std::string name = FileNameOf(dziPath);
    const std::size_t dot = name.rfind('.');
    return FolderOf(dziPath) + (dot == std::string::npos ? name : name.substr(0, dot)) + "_files/";
}

// Our descriptions take a few hundred bytes; other programs' add a little.
constexpr int64_t kMostDescriptionBytes = 64 * 1024;
// A JPEG tile takes less than its pixels uncompressed, but for its headers (tables, a colour
// profile, metadata) and at the highest qualities.
constexpr int64_t kMostTileBytesPerPixel = 6;
constexpr int64_t kMostTileBytesBesides = 1 << 20;

DeepZoomLayout ReadLayout(const std::string& dziPath) {
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadSmallFile(dziPath, kMostDescriptionBytes);
    } catch (const SizeError& error) {
        throw DecodeError(std::string(error.what()) + " to be the description of a zoomable picture");
    }
    return ParseDeepZoomDescription(std::string(bytes.begin(), bytes.end()), dziPath);
}

}  // namespace

DeepZoomReader::DeepZoomReader(const std::string& dziPath, int threads, int64_t ceiling)
    : dziPath_(dziPath), layout_(ReadLayout(dziPath)) {
    tiles_ = TilesFolder(dziPath) + std::to_string(layout_.TopLevel()) + "/";
    // A band holds one tile row: tileSize rows, or the whole height when that is less, e.g. 100
    // rows for tiles of 254 and a height of 100.
    const int rows = std::min(layout_.TileSize(), layout_.Height());
    Bitmap::CheckSize(layout_.Width(), rows);
    // The description alone claims the size: a row of tiles is held whole, so it must stay
    // within the pixels any picture may have.
    if (int64_t{layout_.Width()} * rows > std::clamp<int64_t>(ceiling, 1, kLargestPictureCeiling)) {
        throw SizeError("\"" + dziPath + "\" claims tile rows of " + PixelSizeText(layout_.Width(), rows) +
                        ", more than the limit of " + std::to_string(ceiling) + " pixels");
    }
    band_.resize(static_cast<std::size_t>(layout_.Width()) * 3 * static_cast<std::size_t>(rows));
    // A threads value of 0 or less takes the default; with a single part no team is made, and
    // tiles are read on the calling thread.
    const int parts = threads > 0 ? threads : WorkerTeam::DefaultParts();
    if (parts > 1) team_ = std::make_unique<WorkerTeam>(parts);
}

DeepZoomReader::~DeepZoomReader() = default;

void DeepZoomReader::ReadRows(uint8_t* rows, std::size_t stride, int count) {
    // Rows go out strictly in order and never past the last one; a count of 0 reads nothing.
    if (count < 0 || count > layout_.Height() - rowsRead_) {
        throw PixadraError("\"" + dziPath_ + "\" has " + std::to_string(layout_.Height()) + " rows; " +
                           std::to_string(rowsRead_) + " were read before " + std::to_string(count) +
                           " more");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(layout_.Width()) * 3;
    for (int i = 0; i < count; ++i, ++rowsRead_) {
        // With tiles of 254, row 300 lies in tile row 1, 46 rows into the band; the band is loaded
        // only when the tile row changes.
        const int tileRow = rowsRead_ / layout_.TileSize();
        if (tileRow != loadedTileRow_) LoadTileRow(tileRow);
        const int inBand = rowsRead_ - tileRow * layout_.TileSize();
        std::memcpy(rows + static_cast<std::size_t>(i) * stride,
                    band_.data() + static_cast<std::size_t>(inBand) * rowBytes, rowBytes);
    }
}

void DeepZoomReader::LoadTileRow(int tileRow) {
    const int level = layout_.TopLevel();
    const int tileSize = layout_.TileSize();
    const std::size_t rowBytes = static_cast<std::size_t>(layout_.Width()) * 3;
    auto readTile = [&](int column) {
        const PixelRect rect = layout_.TileRect(level, column, tileRow);
        const std::string path = tiles_ + std::to_string(column) + "_" + std::to_string(tileRow) + ".jpg";
        // A 256 x 256 tile may take 65536 × 6 + 1048576 = 1441792 bytes.
        const std::vector<uint8_t> bytes = ReadSmallFile(
            path, int64_t{rect.width} * rect.height * kMostTileBytesPerPixel + kMostTileBytesBesides);
        Bitmap tile;
        try {
            // The tile's place bounds its pixel count, so a JPEG that claims more becomes an empty
            // bitmap and fails the size check below.
            tile = DecodeJpeg(bytes.data(), bytes.size(), path, int64_t{rect.width} * rect.height);
        } catch (const SizeError&) {
            tile = Bitmap();  // claims more pixels than its place holds: reported below
        }
        if (tile.Width() != rect.width || tile.Height() != rect.height) {
            throw DecodeError("\"" + path + "\" is not a tile of " + std::to_string(rect.width) + " x " +
                              std::to_string(rect.height) + " pixels");
        }
        // The tile's own pixels, without what it shares with its neighbours.
        const int x = column * tileSize;
        const int y = tileRow * tileSize;
        const int width = std::min(tileSize, layout_.Width() - x);
        const int height = std::min(tileSize, layout_.Height() - y);
        for (int row = 0; row < height; ++row) {
            // The offset y - rect.y skips the overlap above, and x - rect.x skips the overlap on
            // the left: for column 1 with tiles of 254 and overlap 1, rect.x is 253, so one pixel
            // is left out. Each column writes its own range of band_, so tiles decoded at the same
            // time never write the same bytes.
            std::memcpy(
                band_.data() + static_cast<std::size_t>(row) * rowBytes + static_cast<std::size_t>(x) * 3,
                tile.Row(y - rect.y + row) + static_cast<std::size_t>(x - rect.x) * 3,
                static_cast<std::size_t>(width) * 3);
        }
    };
    loadedTileRow_ = -1;  // a failure leaves no half-loaded row behind
    const int columns = layout_.Columns(level);
    if (team_ && columns > 1) {
        team_->RunEach(columns, readTile);
    } else {
        for (int column = 0; column < columns; ++column) readTile(column);
    }
    loadedTileRow_ = tileRow;
}

}  // namespace pixadra
