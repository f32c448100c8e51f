// The inner detail of a tile, and the file that keeps it beside a database: measured once,
// read back as it was, measured again where the file is damaged or the tiles changed.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/Scratch.h"
#include "common/TestSupport.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/Maintenance.h"
#include "engine/database/TileDetail.h"
#include "engine/database/TileDetailFile.h"
#include "engine/matching/DetailDistance.h"
#include "engine/session/Session.h"
#include "engine/tilecache/ScaledTiles.h"
#include "imaging/PictureCeiling.h"
#include "imaging/TileShape.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra {
namespace {

Bitmap Filled(int width, int height, const std::function<uint8_t(int x, int y, int channel)>& value) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int ch = 0; ch < 3; ++ch) bitmap.Row(y)[x * 3 + ch] = value(x, y, ch);
    return bitmap;
}

TEST(TileDetailTest, MeasuresHowFarPixelsStrayFromTheirSubCellsColour) {
    // One colour, or one colour per sub-cell: nothing strays.
    EXPECT_EQ(TileDetail(Filled(32, 24, [](int, int, int ch) { return static_cast<uint8_t>(40 * ch); })),
              0.0f);
    EXPECT_EQ(
        TileDetail(Filled(8, 8, [](int x, int y, int) { return static_cast<uint8_t>(x / 2 * 60 + y / 2); })),
        0.0f);
    // Black and white pixels alternating inside every sub-cell: each channel 127.5 off the mean.
    EXPECT_FLOAT_EQ(TileDetail(Filled(8, 8, [](int x, int y, int) { return (x + y) % 2 == 0 ? 0 : 255; })),
                    3 * 127.5f * 127.5f);
    // Quarters of real width: in a 5-pixel row the pixel columns fall into sub-columns 1, 1, 2, 3, 4,
    // so only the first sub-column's two pixels may differ.
    EXPECT_FLOAT_EQ(TileDetail(Filled(5, 4, [](int x, int, int) { return x == 0 ? 100 : 0; })),
                    (2.0f * 50 * 50 * 3 * 4) / 20);

    PackedSignature tile{};
    tile.fill(10);
    ColorSignature cell{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) cell[SignatureIndex(c, r, k)] = 256 + 13;  // the low byte counts
    EXPECT_EQ(DetailDistance(tile, 2.5f, cell, 4.0), 48 * 9 + 10.0);
}

class TileDetailsTest : public ::testing::Test {
  protected:
    void Add(uint32_t seed) {
        Bitmap picture = Filled(120, 90, [seed](int x, int y, int ch) {
            return static_cast<uint8_t>(
                ((x * (seed + 1) + y * 3 * seed) ^ (ch * 77 + static_cast<int>(seed))) & 0xFF);
        });
        ASSERT_TRUE(AddPicture(session, picture, "/p/" + std::to_string(seed) + ".jpg", db, 120 * 90, false,
                               nullptr, 0));
    }
    std::vector<std::array<float, 3>> Load(testing::ProgressRecorder& recorder) {
        LoadDataBase(session, db);
        LoadTileDetails(session, db, 0, recorder.Outputs());
        std::vector<std::array<float, 3>> details;
        for (const auto& tile : session.tiles) details.push_back(tile->Detail);
        return details;
    }
    // The detail of tile i measured straight from its stored picture.
    std::array<float, 3> Measured(std::size_t i) {
        const TDataBaseTile& tile = *session.tiles[i];
        std::array<float, 3> detail{};
        for (TileShape shape : kTileShapes) {
            const TilePixels size = MosaicTileSize(kDetailReferenceArea, shape);
            const ScaledTileKey key{db, tile.DataOffset, tile.DataSize, size.width, size.height, shape};
            detail[ShapeIndex(shape)] = TileDetail(
                ScaleStoredTile(ReadStoredTile(key), key, kDetailReferenceArea, kDefaultPictureCeiling));
        }
        return detail;
    }
    std::string Label(std::size_t count) {
        return FormatLanguageWord(session.messages, "GaugeMessages", "ComputeTileDetails",
                                  {"tiles", std::to_string(count)});
    }

    testing::TestSession session;
    testing::TempFolder folder;
    std::string db = folder.File("tiles");
};

TEST_F(TileDetailsTest, MeasuredOnceThenReadAndMeasuredAgainOnlyWhereTheFileFallsShort) {
    for (uint32_t seed = 1; seed <= 3; ++seed) Add(seed);
    testing::ProgressRecorder first;
    const auto details = Load(first);
    ASSERT_EQ(details.size(), 3u);
    for (std::size_t i = 0; i < details.size(); ++i) {
        EXPECT_EQ(details[i], Measured(i)) << "tile " << i;
        EXPECT_GT(details[i][0], 0.0f);
    }
    EXPECT_EQ(first.labels, (std::vector<std::string>{Label(3), ""}));
    const std::string written = testing::ReadFileText(TileDetailPath(db));

    // Read back: nothing measured, nothing written.
    testing::ProgressRecorder second;
    EXPECT_EQ(Load(second), details);
    EXPECT_TRUE(second.labels.empty());

    // A damaged file is measured anew and written whole again.
    std::string damaged = written;
    damaged[damaged.size() / 2] ^= 0x40;
    testing::WriteFile(TileDetailPath(db), damaged);
    testing::ProgressRecorder third;
    EXPECT_EQ(Load(third), details);
    EXPECT_EQ(third.labels, (std::vector<std::string>{Label(3), ""}));
    EXPECT_EQ(testing::ReadFileText(TileDetailPath(db)), written);

    // A tile added since: only it is measured.
    Add(4);
    testing::ProgressRecorder fourth;
    const auto more = Load(fourth);
    ASSERT_EQ(more.size(), 4u);
    EXPECT_EQ(fourth.labels, (std::vector<std::string>{Label(1), ""}));
    EXPECT_EQ(std::vector(more.begin(), more.begin() + 3), details);
    EXPECT_EQ(more[3], Measured(3));

    // The file goes with its database.
    EXPECT_TRUE(DeleteDataBase(session.messages, db, false));
    EXPECT_FALSE(FileExists(TileDetailPath(db)));
}

}  // namespace
}  // namespace pixadra
