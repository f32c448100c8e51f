/*
 * Tests how a picture is divided and read: CalcTileGrid's column and row counts for ordinary,
 * extreme and refused inputs, and AnalysePicture's cell signatures against a slow pixel-by-pixel
 * reference. Further cases pin down which quarter each pixel row and column falls into, that
 * uniform colour reaches every sub-cell, and that pixels beyond the whole cells are never read.
 * The last tests check that grids without cells are refused without touching the caller's grid,
 * and how progress is reported through the bar and label outputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileGrid.h"
#include "engine/session/CellGrid.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

struct GridCase {
    int64_t width, height, tiles;
    int shape;
    int32_t columns, rows;
};

TEST(CalcTileGrid, GivesTheColumnsAndRowsOfNominalCells) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    // Each row is width, height, tile count, shape code, then the expected columns and rows. For
    // example, 800 x 600 with 1000 square tiles gives t = 21, so 800 / 21 = 38 columns and 600 /
    // 21 = 28 rows.
    const GridCase cases[] = {
        {800, 600, 1000, 0, 38, 28},    // t = 21
        {800, 600, 1000, 1, 44, 25},    // 18 x 24
        {800, 600, 1000, 2, 33, 33},    // 24 x 18
        {3000, 2000, 1000, 0, 38, 25},  // 77 x 77
        {100, 100, 20000, 0, 0, 0},     // t = 0
        {100, 100, 1, 0, 1, 1},         // one cell of 100 x 100
        {800, 600, 1000, 3, 0, 0},      // no such shape
        {800, 600, 0, 0, 0, 0},         // no tile
        {0, 600, 10, 0, 0, 0},          // no pixel
        {2, 300, 1, 1, 0, 10},          // cells 21 x 28: none fits across
        {kMax, kMax, 1, 0, 1, 1},       // the area needs all of 62 bits
        {kMax, kMax, 1, 2, 0, 1},       // the cell is wider than the picture
    };
    for (const GridCase& c : cases) {
        // The shape code is cast straight to TileShape, so code 3, which names no shape, is also
        // fed in and must give an empty grid.
        const GridSize grid = CalcTileGrid(c.width, c.height, c.tiles, static_cast<TileShape>(c.shape));
        EXPECT_EQ(grid.Columns, c.columns)
            << c.width << "x" << c.height << " " << c.tiles << " shape " << c.shape;
        EXPECT_EQ(grid.Rows, c.rows) << c.width << "x" << c.height << " " << c.tiles << " shape " << c.shape;
    }
}

// The analysis as a column-by-column visit of every cell and its pixels, with the quarter
// bounds as real numbers.
CellGrid ReferenceAnalysis(const Bitmap& picture, int64_t tiles, TileShape shape) {
    const GridSize size = CalcTileGrid(picture.Width(), picture.Height(), tiles, shape);
    // Integer cell sizes: pixels right of the last whole column and below the last whole row are
    // never visited.
    const int cw = picture.Width() / size.Columns, ch = picture.Height() / size.Rows;
    const long double q = cw / 4.0L, p = ch / 4.0L;
    // A pixel at offset l lands in quarter l / w, capped at 3. For cw = 10, w = 2.5, so offsets 0
    // to 2 go to 0, 3 to 4 to 1, 5 to 7 to 2, and 8 to 9 to 3, as in the first QuarterCase.
    auto quarter = [](int l, long double w) { return l < w ? 0 : l < 2 * w ? 1 : l < 3 * w ? 2 : 3; };
    CellGrid grid(size.Columns, std::vector<TTile>(size.Rows));
    for (int c = 0; c < size.Columns; ++c) {
        for (int r = 0; r < size.Rows; ++r) {
            ColorSignature& s = grid[c][r].Signature;
            for (int x = c * cw; x < c * cw + cw; ++x) {
                for (int y = r * ch; y < r * ch + ch; ++y) {
                    const uint8_t* px = picture.Row(y) + 3 * x;
                    const int sc = quarter(x - c * cw, q), sr = quarter(y - r * ch, p);
                    // Value 0 takes the pixel's third byte and value 2 its first, so the signature
                    // reverses the byte order. Value 3 counts the pixels summed into the sub-cell.
                    s[SignatureIndex(sc, sr, 0)] += px[2];
                    s[SignatureIndex(sc, sr, 1)] += px[1];
                    s[SignatureIndex(sc, sr, 2)] += px[0];
                    s[SignatureIndex(sc, sr, 3)] += 1;
                }
            }
            for (int sc = 0; sc < 4; ++sc)
                for (int sr = 0; sr < 4; ++sr) {
                    const int32_t count = s[SignatureIndex(sc, sr, 3)];
                    // A quarter that no pixel reached keeps its zeros, and the division by a zero
                    // count is skipped. Cells 2 pixels wide, for example, leave quarters 2 and 4
                    // empty.
                    if (count == 0) continue;
                    // Integer division truncates the mean.
                    for (int v = 0; v < 3; ++v) s[SignatureIndex(sc, sr, v)] /= count;
                }
        }
    }
    return grid;
}

TEST(AnalysePicture, MatchesTheCellByCellVisit) {
    testing::TestSession session;
    CellGrid grid;
    std::mt19937 random(99);
    Bitmap picture(123, 97);
    for (std::size_t i = 0; i < picture.ByteCount(); ++i) picture.Data()[i] = static_cast<uint8_t>(random());
    int analysed = 0;
    for (TileShape shape : kTileShapes) {
        for (int64_t tiles : {2, 7, 50, 300, 500, 1500, 3000}) {
            const GridSize size = CalcTileGrid(picture.Width(), picture.Height(), tiles, shape);
            // CalcTileGrid returns no cells here, and AnalysePicture would throw;
            // RefusesAGridWithoutCellsAndKeepsTheOldGrid covers that case.
            if (size.Columns == 0 || size.Rows == 0) continue;  // refused; tested below
            ++analysed;
            grid = AnalysePicture(session, picture, tiles, shape);
            const CellGrid expected = ReferenceAnalysis(picture, tiles, shape);
            ASSERT_EQ(GridColumns(grid), GridColumns(expected)) << tiles << " shape " << shape;
            ASSERT_EQ(GridRows(grid), GridRows(expected)) << tiles << " shape " << shape;
            for (int c = 0; c < GridColumns(expected); ++c)
                for (int r = 0; r < GridRows(expected); ++r)
                    ASSERT_EQ(grid[c][r].Signature, expected[c][r].Signature)
                        << "cell " << c << "/" << r << ", " << tiles << " tiles, shape " << shape;
        }
    }
    // Guards against the skips leaving the comparison with too few grids to mean anything.
    EXPECT_GE(analysed, 15);
}

struct QuarterCase {
    int cellWidth;
    std::vector<int> subColumns;  // 1-based, per pixel column of the cell
};

// One bright pixel column at a time in a single square cell shows which sub-column it
// falls into; the same for pixel rows and sub-rows.
TEST(AnalysePicture, MapsPixelsToRealQuarters) {
    testing::TestSession session;
    CellGrid grid;
    const QuarterCase cases[] = {
        {10, {1, 1, 1, 2, 2, 3, 3, 3, 4, 4}},
        {7, {1, 1, 2, 2, 3, 3, 4}},
        {5, {1, 1, 2, 3, 4}},
        {3, {1, 2, 3}},
        {2, {1, 3}},
    };
    for (const QuarterCase& c : cases) {
        const int n = c.cellWidth;
        for (int line = 0; line < n; ++line) {
            for (bool columns : {true, false}) {
                Bitmap picture(n, n);
                for (int i = 0; i < n; ++i) {
                    // With columns set, the bright line is pixel column `line` in every row;
                    // otherwise it is pixel row `line` across every column.
                    uint8_t* px = columns ? picture.Row(i) + 3 * line : picture.Row(line) + 3 * i;
                    // Byte 2 is the one summed into value 0, which is read back as red below.
                    px[2] = 255;
                }
                grid = AnalysePicture(session, picture, 1, TileShape::Square);
                ASSERT_EQ(GridColumns(grid), 1);
                const ColorSignature& s = grid[0][0].Signature;
                for (int k = 0; k < 4; ++k) {
                    const bool hit = k + 1 == c.subColumns[line];
                    // Sub-row 0, or sub-column 0 for rows, always holds pixel 0, so it contains
                    // part of the line. Every other pixel is black, so red is above 0 only in the
                    // line's quarter.
                    const int red = columns ? s[SignatureIndex(k, 0, 0)] : s[SignatureIndex(0, k, 0)];
                    EXPECT_EQ(red > 0, hit)
                        << "cell " << n << (columns ? " column " : " row ") << line << " quarter " << k + 1;
                }
            }
        }
        // A quarter that no pixel falls into keeps 0 in all four values.
        Bitmap picture(n, n);
        picture.Fill(90, 90, 90);
        grid = AnalysePicture(session, picture, 1, TileShape::Square);
        const ColorSignature& s = grid[0][0].Signature;
        for (int k = 0; k < 4; ++k) {
            const int count = static_cast<int>(std::count(c.subColumns.begin(), c.subColumns.end(), k + 1));
            // In a square cell, sub-cell (k, k) holds count columns by count rows. For cell width
            // 10 and k = 0, that is 3 x 3 = 9 pixels.
            EXPECT_EQ(s[SignatureIndex(k, k, 3)], count * count) << "cell " << n << " quarter " << k + 1;
            // The mean of a uniform fill is its own value where pixels exist, and 0 where the
            // quarter stayed empty.
            EXPECT_EQ(s[SignatureIndex(k, k, 0)], count ? 90 : 0) << "cell " << n << " quarter " << k + 1;
        }
    }
}

TEST(AnalysePicture, UniformCellsHaveTheirColourInEverySubCell) {
    testing::TestSession session;
    Bitmap picture(800, 600);
    picture.Fill(200, 100, 50);
    const CellGrid grid = AnalysePicture(session, picture, 1000, TileShape::Square);
    // t = 21, as in the CalcTileGrid table.
    ASSERT_EQ(GridColumns(grid), 38);
    ASSERT_EQ(GridRows(grid), 28);
    for (const auto& column : grid) {
        for (const TTile& cell : column) {
            // The analysis leaves every cell unmatched.
            EXPECT_FALSE(cell.Found);
            for (int sc = 0; sc < 4; ++sc)
                for (int sr = 0; sr < 4; ++sr) {
                    EXPECT_EQ(cell.Signature[SignatureIndex(sc, sr, 0)], 200);
                    EXPECT_EQ(cell.Signature[SignatureIndex(sc, sr, 1)], 100);
                    EXPECT_EQ(cell.Signature[SignatureIndex(sc, sr, 2)], 50);
                }
        }
    }
}

// 3000 x 2000 with 1000 square tiles: cells of 78 x 80 pixels, quarters of 20, 19, 20, 19
// columns and 20 rows each; the pixels right of and below the cells are not read.
TEST(AnalysePicture, UsesTheRealCellSizeAndIgnoresTheRest) {
    testing::TestSession session;
    CellGrid grid;
    Bitmap picture(3000, 2000);
    picture.Fill(10, 10, 10);
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3000; ++x)
            if (x >= 38 * 78 || y >= 25 * 80) std::fill_n(picture.Row(y) + 3 * x, 3, 255);
    grid = AnalysePicture(session, picture, 1000, TileShape::Square);
    ASSERT_EQ(GridColumns(grid), 38);
    ASSERT_EQ(GridRows(grid), 25);
    const int widths[] = {20, 19, 20, 19};
    for (const auto& column : grid)
        for (const TTile& cell : column)
            for (int sc = 0; sc < 4; ++sc)
                for (int sr = 0; sr < 4; ++sr) {
                    // 78 / 4 = 19.5, so offsets 0 to 19, 20 to 38, 39 to 58 and 59 to 77 give
                    // widths 20, 19, 20, 19. 80 / 4 = 20 rows each.
                    ASSERT_EQ(cell.Signature[SignatureIndex(sc, sr, 3)], widths[sc] * 20);
                    ASSERT_EQ(cell.Signature[SignatureIndex(sc, sr, 0)], 10);
                }
}

TEST(AnalysePicture, RefusesAGridWithoutCellsAndKeepsTheOldGrid) {
    testing::TestSession session;
    // The caller's grid from before stays as it was.
    CellGrid grid(3, std::vector<TTile>(2));
    grid[2][1].Found = true;
    // 100 x 100 with 20000 tiles gives t = 0, as in the table, so no cell exists and the call
    // throws SizeError with this message.
    EXPECT_THAT([&] { grid = AnalysePicture(session, Bitmap(100, 100), 20000, TileShape::Square); },
                testing::ThrowsMessage<SizeError>(
                    testing::StrEq("The picture of 100 x 100 pixels is too small for 20000 tiles")));
    // An empty bitmap has no pixels and is refused the same way.
    EXPECT_THROW(grid = AnalysePicture(session, Bitmap(), 10, TileShape::Square), SizeError);
    // Both throws come before the assignment, so the 3 x 2 grid and its found cell survive.
    EXPECT_EQ(GridColumns(grid), 3);
    EXPECT_TRUE(grid[2][1].Found);
}

TEST(AnalysePicture, ReportsProgressOnlyWithBarAndLabel) {
    testing::TestSession session;
    Bitmap picture(800, 600);
    testing::ProgressRecorder recorder;
    AnalysePicture(session, picture, 1000, TileShape::Square, recorder.Outputs());
    // The gauge label carries the cell count 1064 = 38 x 28, and an empty label then clears it.
    ASSERT_EQ(recorder.labels.size(), 2u);
    EXPECT_EQ(recorder.labels[0],
              FormatLanguageWord(session.messages, "GaugeMessages", "AnalysePicture", {"1064"}));
    EXPECT_EQ(recorder.labels[1], "");
    const std::vector<int>& bar = recorder.positions;
    ASSERT_GE(bar.size(), 3u);
    EXPECT_EQ(bar.front(), 0);
    EXPECT_EQ(bar.back(), 0);
    // Positions from index 1 up to the last but one must rise strictly.
    for (std::size_t i = 2; i + 1 < bar.size(); ++i) EXPECT_LT(bar[i - 1], bar[i]);
    // The last position is the share of all 1064 cells, computed as a percentage of them.
    EXPECT_EQ(bar[bar.size() - 2], Trunc(1064 / (1064 / 100.0L)));
    // One event pass for each bar position.
    EXPECT_EQ(recorder.eventPasses, static_cast<int>(bar.size()));

    testing::ProgressRecorder barOnly;
    // With the label output null, the recorder receives no bar positions at all.
    AnalysePicture(session, picture, 1000, TileShape::Square, Progress{&barOnly, nullptr, {}});
    EXPECT_TRUE(barOnly.positions.empty());
}

}  // namespace
}  // namespace pixadra
