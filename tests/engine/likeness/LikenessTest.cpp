// The likeness pieces on their own: colour correction of a tile's pixels, a cell's mean colour
// from its signature, the figures of a matched grid, the PSNR from bands of rows, the JSON and
// the German line; and the empty-cell figure of the warning against real matchings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/Matchers.h"
#include "common/NaturalSignature.h"
#include "common/TestSupport.h"
#include "engine/MatchingFixtures.h"
#include "engine/likeness/LikenessAdvice.h"
#include "engine/likeness/LikenessReport.h"
#include "engine/likeness/PsnrMeter.h"
#include "engine/matching/EmptyCellBound.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/ColorCorrection.h"
#include "support/Language.h"

namespace pixadra {
namespace {

Bitmap NoisePicture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x) picture.Row(y)[x] = static_cast<uint8_t>(rng());
    return picture;
}

TEST(ColorCorrectionTest, ShiftsEveryPixelByTheShareOfTheDifferenceAndClamps) {
    struct Case {
        uint8_t blue, green, red;  // a solid tile
        RgbColor target;
        int percent;
        uint8_t expectBlue, expectGreen, expectRed;
    };
    const Case cases[] = {
        {100, 100, 100, {200, 0, 100}, 30, 100, 70, 130},  // red +30, green -30
        {100, 100, 100, {200, 0, 100}, 100, 100, 0, 200},
        {100, 100, 100, {105, 100, 100}, 10, 100, 100, 100},  // 0.5 rounds to the even 0
        {100, 100, 100, {115, 100, 100}, 10, 100, 100, 102},  // 1.5 rounds to 2
        {250, 5, 128, {255, 0, 255}, 100, 255, 0, 255},
        {10, 20, 30, {0, 0, 0}, 50, 5, 10, 15},
    };
    for (const Case& c : cases) {
        Bitmap tile(3, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                tile.Row(y)[x * 3] = c.blue;
                tile.Row(y)[x * 3 + 1] = c.green;
                tile.Row(y)[x * 3 + 2] = c.red;
            }
        MoveTowardsColor(tile, c.target, c.percent);
        EXPECT_EQ(tile.Row(1)[6], c.expectBlue) << c.percent;
        EXPECT_EQ(tile.Row(1)[7], c.expectGreen) << c.percent;
        EXPECT_EQ(tile.Row(1)[8], c.expectRed) << c.percent;
    }
    // A value at the edge is clamped, the others keep their differences.
    Bitmap edge(2, 1);
    edge.Row(0)[2] = 250;
    edge.Row(0)[5] = 10;
    MoveTowardsColor(edge, {230, 0, 0}, 100);  // mean red 130: +100
    EXPECT_EQ(edge.Row(0)[2], 255);
    EXPECT_EQ(edge.Row(0)[5], 110);
}

TEST(ColorCorrectionTest, ZeroPercentKeepsTheBytes) {
    const Bitmap original = NoisePicture(17, 9, 3);
    Bitmap tile = original;
    MoveTowardsColor(tile, {255, 0, 0}, 0);
    EXPECT_TRUE(tile == original);
}

TEST(ColorCorrectionTest, CellMeanWeighsTheSubCellsByTheirPixels) {
    ColorSignature signature{};
    for (int k = 0; k < 16; ++k) {
        signature[k * 4] = k < 4 ? 200 : 100;  // red
        signature[k * 4 + 1] = 50 + 256;       // only the low byte counts
        signature[k * 4 + 3] = k < 4 ? 30 : 10;
    }
    // Red: (4 * 30 * 200 + 12 * 10 * 100) / 240 = 150.
    EXPECT_EQ(CellMeanColor(signature), (RgbColor{150, 50, 0}));
    for (int k = 0; k < 16; ++k) signature[k * 4 + 3] = 0;  // no counts: alike
    EXPECT_EQ(CellMeanColor(signature), (RgbColor{125, 50, 0}));
}

TEST(LikenessFiguresTest, CountUsesRepeatsAndDistances) {
    testing::TestSession session;
    std::mt19937 rng(2);
    std::vector<testing::TileEntry> entries;
    for (int i = 0; i < 3; ++i) entries.push_back(testing::NaturalSignature(rng));
    std::vector<ColorSignature> cells;
    for (int i = 0; i < 12; ++i) cells.push_back(testing::NaturalSignature(rng));
    CellGrid grid = testing::MakeGrid(4, 3, cells);
    testing::LoadTiles(session, entries, TileShape::Square);
    // Tile 0 in (0,0) and (3,2): 3 apart; tile 1 in (1,0), (1,2) and (2,1): 1 apart; (3,0) empty.
    const int placed[4][3] = {{0, -1, -1}, {1, -1, 1}, {-1, 1, 2}, {-1, -1, 0}};
    std::vector<double> distances;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) {
            TTile& cell = grid[c][r];
            cell.Found = placed[c][r] >= 0;
            cell.TileIndex = placed[c][r];
            if (!cell.Found) continue;
            double sum = 0.0;
            for (int sc = 0; sc < 4; ++sc)
                for (int sr = 0; sr < 4; ++sr)
                    sum += ColorDistance(
                        SignatureColor(cell.Signature, sc, sr),
                        SignatureColor(*entries[static_cast<std::size_t>(cell.TileIndex)], sc, sr));
            distances.push_back(sum);
        }
    const LikenessFigures f = MeasureMatching(grid, session.tiles, TileShape::Square);
    EXPECT_EQ(f.cells, 12);
    EXPECT_EQ(f.cellsWithoutTile, 6);
    EXPECT_EQ(f.distinctTiles, 3);
    EXPECT_EQ(f.highestUse, 3);
    EXPECT_EQ(f.closestRepeat, 1);
    std::sort(distances.begin(), distances.end());
    double sum = 0.0;
    for (double d : distances) sum += d;
    EXPECT_DOUBLE_EQ(f.meanDistance, sum / 6);
    EXPECT_EQ(f.distance90, distances[5]);  // nearest rank: ceil(0.9 * 6) = 6
    EXPECT_EQ(f.largestDistance, distances[5]);

    grid[1][2].Found = grid[2][1].Found = false;  // tile 1 once, tile 0 three apart
    EXPECT_EQ(MeasureMatching(grid, session.tiles, TileShape::Square).closestRepeat, 3);
    grid[3][2].Found = false;
    EXPECT_EQ(MeasureMatching(grid, session.tiles, TileShape::Square).closestRepeat, 0);
}

TEST(LikenessFiguresTest, JsonAndGermanLine) {
    LikenessFigures f;
    f.psnr = 21.25;
    f.cells = 100;
    f.cellsWithoutTile = 4;
    f.distinctTiles = 30;
    f.highestUse = 5;
    f.closestRepeat = 3;
    f.meanDistance = 812.5;
    f.distance90 = 1000;
    f.largestDistance = 2000.125;
    EXPECT_EQ(LikenessJson(f),
              "{\n  \"psnr_db\": 21.250,\n  \"cells\": 100,\n  \"cells_without_tile\": 4,\n"
              "  \"distinct_tiles\": 30,\n  \"highest_use\": 5,\n  \"closest_repeat\": 3,\n"
              "  \"cell_distance_mean\": 812.500,\n  \"cell_distance_p90\": 1000.000,\n"
              "  \"cell_distance_max\": 2000.125,\n  \"matching\": \"signature\"\n}\n");
    f.psnr = std::numeric_limits<double>::infinity();
    f.closestRepeat = 0;
    const std::string json = LikenessJson(f);
    EXPECT_NE(json.find("\"psnr_db\": null"), std::string::npos);
    EXPECT_NE(json.find("\"closest_repeat\": null"), std::string::npos);

    Messages messages = testing::ProgramWords();
    messages.decimalSeparator = ",";
    f.psnr = 21.25;
    EXPECT_EQ(LikenessSummary(messages, f),
              FormatLanguageWord(messages, "Other", "LikenessSummary", {"21,2", "96", "100", "30", "812,5"}));
    // The detail matching says so, in the report and in the line.
    f.byDetail = true;
    EXPECT_NE(LikenessJson(f).find("\"matching\": \"detail\""), std::string::npos);
    EXPECT_EQ(LikenessSummary(messages, f),
              FormatLanguageWord(messages, "Other", "LikenessByDetail",
                                 {FormatLanguageWord(messages, "Other", "LikenessSummary",
                                                     {"21,2", "96", "100", "30", "812,5"})}));
}

// The rating's steps by their PSNR bands (the 14 dB of a real 1,000-photo mosaic is "mäßig"),
// and the advice naming only options that would raise the likeness of that render.
TEST(LikenessAdviceTest, RatesByBandsAndAdvisesOnlyWhatWouldHelp) {
    const struct {
        double psnr;
        int step;
    } bands[] = {{0.0, 1},   {11.99, 1}, {12.0, 2},
                 {14.0, 2},  {15.0, 3},  {18.0, 4},
                 {20.99, 4}, {21.0, 5},  {std::numeric_limits<double>::infinity(), 5}};
    for (const auto& band : bands) EXPECT_EQ(LikenessStep(band.psnr), band.step) << band.psnr;
    const Messages messages = testing::ProgramWords();
    const auto word = [&](const char* key) { return GetLanguageWord(messages, "Other", key); };
    EXPECT_EQ(LikenessRatingLine(messages, 14.0),
              FormatLanguageWord(messages, "Other", "LikenessRating",
                                 {"\u25CF\u25CF\u25CB\u25CB\u25CB", word("LikenessStep2")}));

    const auto advice = [&](std::vector<const char*> keys) {
        std::string joined;
        for (const char* key : keys) joined += (joined.empty() ? "" : ", ") + word(key);
        return FormatLanguageWord(messages, "Other", "LikenessAdvice", {joined});
    };
    LikenessFigures f;
    f.cells = 100;
    f.highestUse = 3;
    // The use limit held nothing back, colours fully corrected: only more tiles help.
    EXPECT_EQ(LikenessAdvice(messages, f, {.useLimit = 5, .colorCorrection = 100}),
              advice({"LikenessAdviceTiles"}));
    // Tiles used up to the limit, cells left white, a distance kept, no colour correction.
    f.highestUse = 5;
    f.cellsWithoutTile = 10;
    EXPECT_EQ(LikenessAdvice(messages, f, {.useLimit = 5, .minDistance = 2}),
              advice({"LikenessAdviceTiles", "LikenessAdviceUseLimit", "LikenessAdviceDatabases",
                      "LikenessAdviceBestAssignment", "LikenessAdviceMinDistance",
                      "LikenessAdviceColorCorrection"}));
    EXPECT_EQ(LikenessAdvice(messages, f, {.useLimit = 5, .colorCorrection = 100, .bestAssignment = true}),
              advice({"LikenessAdviceTiles", "LikenessAdviceUseLimit", "LikenessAdviceDatabases"}));
}

// The mosaic given as a bitmap of tile rows; the picture of cells of another size.
TEST(PsnrMeterTest, ComparesThePictureWithTheMosaicShrunkBandByBand) {
    const TilePixels tile{6, 4};
    const Bitmap picture = NoisePicture(3 * 5 + 2, 2 * 3 + 1, 7);  // 3 x 2 cells of 5 x 3, a margin
    const Bitmap mosaic = NoisePicture(3 * 6, 2 * 4, 8);
    auto rows = [&](int first) {
        return [&mosaic, first](int y) { return static_cast<const uint8_t*>(mosaic.Row(first + y)); };
    };

    Bitmap shrunk;
    BoxResample(mosaic, shrunk, 15, 6);
    double squares = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 45; ++x) {
            const double d = shrunk.Row(y)[x] - picture.Row(y)[x];
            squares += d * d;
        }
    const double expected = 10 * std::log10(255.0 * 255.0 * 270 / squares);

    PsnrMeter whole(picture, 3, 2, tile);
    whole.AddRows(0, 8, rows(0));
    EXPECT_NEAR(whole.Psnr(), expected, 1e-9);
    PsnrMeter bands(picture, 3, 2, tile);
    bands.AddRows(0, 4, rows(0));
    bands.AddRows(4, 8, rows(4));
    EXPECT_NEAR(bands.Psnr(), expected, 1e-9);

    PsnrMeter wrong(picture, 3, 2, tile);
    EXPECT_THROW(wrong.AddRows(0, 3, rows(0)), std::logic_error);  // inside a tile row
    EXPECT_THROW(wrong.AddRows(4, 8, rows(4)), std::logic_error);  // not from the top

    Bitmap same(15, 6);
    for (int y = 0; y < 6; ++y) std::copy(picture.Row(y), picture.Row(y) + 45, same.Row(y));
    PsnrMeter equal(picture, 3, 2, {5, 3});
    equal.AddRows(0, 6, [&same](int y) { return static_cast<const uint8_t*>(same.Row(y)); });
    EXPECT_TRUE(std::isinf(equal.Psnr()));
}

// Where the supply alone proves that every cell gets a tile, the figure is 0, however far the
// distance reaches: more tiles than cells with one use each, or enough uses beyond the window.
TEST(EmptyCellBoundTest, IsZeroWhereTheSupplyAloneFillsEveryCell) {
    struct Case {
        int columns, rows;
        int64_t tiles;
        int32_t limit, distance;
        int64_t bound;
    };
    const Case cases[] = {
        {15, 13, 300, 1, 1000, 0},  // 300 tiles once each, 195 cells
        {15, 13, 195, 1, 1000, 0},  // as many tiles as cells
        {15, 13, 194, 1, 1000, 1},  // one tile short: one cell may stay empty
        {10, 10, 60, 2, 1, 0},      // 8 neighbours: 52 tiles twice and 8 once cover 112 cells
        {10, 10, 40, 2, 1, 28},     // 32 twice and 8 once: 72 cells filled, 28 may not be
        {10, 10, 40, 0, 1, 100},    // no use allowed
    };
    for (const Case& c : cases)
        EXPECT_EQ(MostCellsWithoutTile(c.columns, c.rows, c.tiles, c.limit, c.distance), c.bound)
            << c.columns << "x" << c.rows << " tiles " << c.tiles << " limit " << c.limit;
}

// The figure is never below what the random order leaves empty, and exact without a distance.
TEST(EmptyCellBoundTest, HoldsForMatchingsWithAMinimumDistance) {
    struct Case {
        int columns, rows, tiles;
        int32_t limit, distance;
    };
    const Case cases[] = {{10, 8, 12, 3, 0},  {10, 8, 12, 3, 1},      {10, 8, 30, 2, 2},
                          {12, 6, 9, 100, 1}, {9, 9, 90, 1, 3},       {6, 4, 5, 2, 0},
                          {20, 3, 25, 4, 2},  {15, 13, 194, 1, 1000}, {8, 8, 40, 2, 1}};
    std::mt19937 rng(6);
    for (const Case& c : cases) {
        std::vector<ColorSignature> cells;
        for (int i = 0; i < c.columns * c.rows; ++i) cells.push_back(testing::NaturalSignature(rng));
        std::vector<testing::TileEntry> tiles;
        for (int i = 0; i < c.tiles; ++i) tiles.push_back(testing::NaturalSignature(rng));
        const int64_t bound = MostCellsWithoutTile(c.columns, c.rows, c.tiles, c.limit, c.distance);
        for (uint64_t seed : {1, 2, 3}) {
            const auto result =
                testing::RunFindTiles(c.columns, c.rows, cells, tiles, c.limit, TileShape::Square,
                                      {.seed = seed, .minDistance = c.distance});
            int64_t empty = 0;
            for (const TTile& cell : result.cells) empty += cell.Found ? 0 : 1;
            EXPECT_LE(empty, bound) << c.columns << "x" << c.rows << " distance " << c.distance;
            if (c.distance == 0) {
                EXPECT_EQ(empty, bound) << c.columns << "x" << c.rows;
            }
        }
    }
}

}  // namespace
}  // namespace pixadra
