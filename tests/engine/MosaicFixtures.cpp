/*
 * Builds the inputs for mosaic composition tests and reads the output back. SolidPicture and
 * UniformSignature make tiles that AppendBytes stores in a database pair, and the returned offset
 * is then handed to PlaceTile to point a cell of an EmptyGrid at that tile. ExpectedTile rebuilds
 * a tile the way composition paints it. ReadMosaic, BlockEquals and BlockIsWhite check a written
 * BMP block by block against those tiles. WordsBefore cuts a formatted message at a marker
 * argument, so a test can match the fixed front of a text.
 */
#include "engine/MosaicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/database/DataFile.h"
#include "engine/database/IndexFormat.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra::testing {

Bitmap SolidPicture(int width, int height, Rgb color) {
    Bitmap picture(width, height);
    picture.Fill(color.red, color.green, color.blue);
    return picture;
}

// Sixteen groups of four bytes. Only the first three of each group are set, and the
// value-initialised signature leaves the fourth at zero.
ColorSignature UniformSignature(Rgb color) {
    ColorSignature signature{};
    for (int k = 0; k < 16; ++k) {
        signature[k * 4] = color.red;
        signature[k * 4 + 1] = color.green;
        signature[k * 4 + 2] = color.blue;
    }
    return signature;
}

namespace {
int32_t AppendBytes(const std::string& databasePath, const std::vector<uint8_t>& bytes,
                    const ColorSignature& signature, const std::string& source) {
    // The data file's size before the append is where the new tile's bytes start. A negative size
    // is taken as 0, the offset of a first tile.
    const int64_t before = FileSize(databasePath + ".dat");
    IndexRecord record;
    // One packed signature fills all three shape slots, so the tile matches the colour the same
    // way whatever shape a cell asks for.
    record.SquareSignature = record.PortraitSignature = record.LandscapeSignature = PackSignature(signature);
    record.Source = source;
    record.FileName = "/pictures/" + source;
    AppendTile(databasePath, bytes, record);
    return static_cast<int32_t>(before < 0 ? 0 : before);
}
}  // namespace

int32_t AppendPictureTile(const std::string& databasePath, const Bitmap& picture,
                          const ColorSignature& signature, const std::string& source) {
    return AppendBytes(databasePath, EncodeJpeg(picture, 90), signature, source);
}

int32_t AppendBrokenTile(const std::string& databasePath, const std::string& source) {
    const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0xE0, 'n', 'o', 't',
                                        ' ',  'a',  ' ',  'j',  'p', 'e', 'g'};
    return AppendBytes(databasePath, bytes, ColorSignature{}, source);
}

CellGrid EmptyGrid(int columns, int rows) {
    // Indexed grid[column][row], the order PlaceTile uses.
    return CellGrid(static_cast<std::size_t>(columns), std::vector<TTile>(static_cast<std::size_t>(rows)));
}

void PlaceTile(CellGrid& grid, int c, int r, const std::string& databaseName, int32_t offset, int32_t size) {
    TTile& cell = grid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
    cell.Found = true;
    cell.DataBaseName = databaseName;
    cell.DataOffset = offset;
    cell.DataSize = size;
}

Bitmap ExpectedTile(const std::string& databasePath, int32_t offset, int32_t size, TileShape shape,
                    int64_t targetArea) {
    const std::vector<uint8_t> jpeg = ReadTileJpeg(databasePath, offset, size);
    Bitmap tile = DecodeJpeg(jpeg.data(), jpeg.size(), "expected tile", kDefaultPictureCeiling);
    CropToShape(tile, shape, targetArea, 0, true);
    return tile;
}

Bitmap ReadMosaic(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return DecodeBmp(bytes.data(), bytes.size(), path, kDefaultPictureCeiling);
}

bool BlockEquals(const Bitmap& mosaic, int x0, int y0, const Bitmap& tile) {
    // A block that would reach past the right or bottom edge counts as unequal instead of being
    // compared.
    if (x0 + tile.Width() > mosaic.Width() || y0 + tile.Height() > mosaic.Height()) return false;
    for (int y = 0; y < tile.Height(); ++y) {
        // Three bytes per pixel: the mosaic row pointer moves x0 * 3 bytes, then tile.Stride()
        // bytes of each tile row are compared.
        const uint8_t* a = mosaic.Row(y0 + y) + static_cast<std::size_t>(x0) * 3;
        if (!std::equal(a, a + tile.Stride(), tile.Row(y))) return false;
    }
    return true;
}

bool BlockIsWhite(const Bitmap& mosaic, int x0, int y0, int width, int height) {
    for (int y = 0; y < height; ++y) {
        const uint8_t* a = mosaic.Row(y0 + y) + static_cast<std::size_t>(x0) * 3;
        for (int i = 0; i < width * 3; ++i)
            if (a[i] != 0xFF) return false;
    }
    return true;
}

std::string WordsBefore(const Messages& messages, const std::string& key, std::vector<std::string> args) {
    // The marker becomes the next argument and the text is cut where it appears. If the message
    // never uses that argument, find gives npos and the whole text comes back.
    args.push_back("\x01");
    const std::string text = FormatLanguageWord(messages, "Messages", key, args);
    return text.substr(0, text.find('\x01'));
}

}  // namespace pixadra::testing
