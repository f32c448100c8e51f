// The pruned search against the plain loop, on data that stresses what pruning could get wrong:
// ties (few colours, all signatures equal, duplicated tiles), the use limit taking the nearest
// tiles away, empty entries, tiles that start used, values beyond a byte, tile counts around
// the block size up to 100,000, real photographs, and runs spread over threads; each also with a
// minimum distance between two uses of one tile, which all searches must keep the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <initializer_list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "common/NaturalSignature.h"
#include "common/TestSupport.h"
#include "engine/MatchingFixtures.h"
#include "engine/adding/TileSignature.h"
#include "engine/likeness/LikenessReport.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileMatching.h"
#include "engine/session/ColorSignature.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/Language.h"

namespace pixadra {
namespace {

using testing::CollectMatching;
using testing::ExpectSameMatching;
using testing::LoadTiles;
using testing::MakeGrid;
using testing::MatchResult;
using testing::NaturalSignature;
using testing::PaletteSignature;
using testing::TileEntry;

struct CaseData {
    std::vector<ColorSignature> cells;
    std::vector<TileEntry> tiles;
};

CaseData FromPalette(std::vector<uint32_t> palette, int tileCount, int emptyEvery, int cellCount) {
    std::mt19937 rng(2025);
    if (palette.empty())
        for (int i = 0; i < 4096; ++i) palette.push_back(rng() & 0xFFFFFF);
    CaseData data;
    for (int i = 0; i < cellCount; ++i) data.cells.push_back(PaletteSignature(rng, palette));
    for (int i = 0; i < tileCount; ++i) {
        if (emptyEvery > 0 && i % emptyEvery == emptyEvery - 1) {
            data.tiles.push_back(std::nullopt);
        } else {
            data.tiles.push_back(PaletteSignature(rng, palette));
        }
    }
    return data;
}

// Gradient signatures; the tiles' second half repeats the first (ties far apart in the list),
// and the cells come in groups of five equal ones, so a low limit moves them to ever farther
// tiles. Every seventh cell equals a tile of the second half, whose twin in the first half
// then wins the tie at 0.
CaseData Gradients(int tileCount, int cellCount) {
    std::mt19937 rng(77);
    CaseData data;
    const int distinct = (tileCount + 1) / 2;
    for (int i = 0; i < tileCount; ++i)
        data.tiles.push_back(i < distinct ? NaturalSignature(rng)
                                          : *data.tiles[static_cast<std::size_t>(i - distinct)]);
    ColorSignature group{};
    for (int i = 0; i < cellCount; ++i) {
        if (i % 5 == 0) group = NaturalSignature(rng);
        data.cells.push_back(group);
        if (i % 7 == 3 && tileCount > 1)
            data.cells.back() = *data.tiles[static_cast<std::size_t>(
                distinct + static_cast<int>(rng() % (tileCount - distinct)))];
    }
    return data;
}

// Matching reads only the low byte of each value: add multiples of 256, also negative ones.
CaseData BeyondAByte(int tileCount, int cellCount) {
    CaseData data = Gradients(tileCount, cellCount);
    std::mt19937 rng(5);
    auto widen = [&](ColorSignature& signature) {
        for (int32_t& value : signature) value += 256 * (static_cast<int32_t>(rng() % 9) - 4);
    };
    for (ColorSignature& cell : data.cells) widen(cell);
    for (TileEntry& tile : data.tiles) widen(*tile);
    return data;
}

// Where the quarter bound is tight and ties are many: each cell has variants at distance 16
// whose differences all point the same way within a quarter (so their bound is exactly 16),
// variants a little nearer or farther, and copies; all shuffled through the list. A bound above
// the distance, or a skip at a bound equal to the best, would lose a tie or the nearest tile.
CaseData ParallelShifts(int cellCount) {
    std::mt19937 rng(16);
    CaseData data;
    // Sub-cell k is column k / 4, row k % 4; the four of quarter q are listed in kQuarter[q].
    constexpr int kQuarter[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 9, 12, 13}, {10, 11, 14, 15}};
    auto shifted = [](ColorSignature signature, std::initializer_list<std::array<int, 3>> shifts) {
        for (const auto& [k, channel, by] : shifts) signature[SignatureIndex(k / 4, k % 4, channel)] += by;
        return signature;
    };
    for (int i = 0; i < cellCount / 4 + 1; ++i) {
        ColorSignature cell = NaturalSignature(rng);
        for (int sub = 0; sub < 16; ++sub)
            for (int c = 0; c < 3; ++c) {  // room for the shifts
                int32_t& value = cell[SignatureIndex(sub / 4, sub % 4, c)];
                value = std::clamp(value, 20, 235);
            }
        data.cells.insert(data.cells.end(), 4, cell);
        const int q = static_cast<int>(rng() % 4);
        const int ch = static_cast<int>(rng() % 3);
        const int j = static_cast<int>(rng() % 4);
        const int k = kQuarter[q][j];
        const int other = kQuarter[q][(j + 1) % 4];
        const std::vector<ColorSignature> variants = {
            shifted(cell, {{k, ch, 16}}),  // distance 16, bound 16
            shifted(cell, {{kQuarter[q][0], ch, -4},
                           {kQuarter[q][1], ch, -4},
                           {kQuarter[q][2], ch, -4},
                           {kQuarter[q][3], ch, -4}}),                        // 16, bound 16
            shifted(cell, {{k, ch, 8}, {kQuarter[(q + 1) % 4][j], ch, -8}}),  // 16, bound 16
            shifted(cell, {{k, 0, 12}, {k, 1, 9}}),                           // 15, bound 15
            shifted(cell, {{k, ch, 9}, {other, ch, -9}}),                     // 18, bound 0
            shifted(cell, {{k, 0, 10}, {k, 1, 10}, {k, 2, -10}}),             // 17.3, bound 17.3
        };
        for (const ColorSignature& variant : variants) {
            data.tiles.push_back(variant);
            if (rng() % 3 == 0) data.tiles.push_back(variant);
        }
    }
    std::shuffle(data.tiles.begin(), data.tiles.end(), rng);
    data.cells.resize(static_cast<std::size_t>(cellCount));
    std::shuffle(data.cells.begin(), data.cells.end(), rng);
    return data;
}

// Tiles cut from the conformance photographs and from generated gradients, every 24 x 18
// window at a step of 6 pixels; cells from analysing the same pictures into 150 cells each.
CaseData Pictures(TileShape shape, int cellCount) {
    std::vector<Bitmap> pictures;
    for (const char* name :
         {"jpeg/libjpeg-turbo/testorig.jpg", "jpeg/pillow/pil_sample_rgb.jpg", "gif/giflib/porsche.gif"}) {
        Bitmap picture;
        const bool loaded = LoadPicture(testing::TestDataPath(name), picture, kDefaultPictureCeiling);
        EXPECT_TRUE(loaded) << name;
        if (loaded) pictures.push_back(std::move(picture));
    }
    for (int variant = 0; variant < 2; ++variant) {
        Bitmap gradient(160, 120);
        for (int y = 0; y < gradient.Height(); ++y) {
            uint8_t* p = gradient.Row(y);
            for (int x = 0; x < gradient.Width(); ++x, p += 3) {
                p[0] = static_cast<uint8_t>(variant == 0 ? x : (x + y) / 2);
                p[1] = static_cast<uint8_t>(variant == 0 ? y * 2 : 255 - x);
                p[2] = static_cast<uint8_t>(variant == 0 ? 128 : y);
            }
        }
        pictures.push_back(std::move(gradient));
    }
    CaseData data;
    for (const Bitmap& picture : pictures) {
        for (int y = 0; y + 18 <= picture.Height(); y += 6)
            for (int x = 0; x + 24 <= picture.Width(); x += 6) {
                ColorSignature signature{};
                TileSignature(CropBitmap(picture, x, y, 24, 18), signature);
                data.tiles.push_back(signature);
            }
        testing::TestSession session;
        for (const auto& column : AnalysePicture(session, picture, 150, shape))
            for (const TTile& cell : column) data.cells.push_back(cell.Signature);
    }
    std::shuffle(data.cells.begin(), data.cells.end(), std::mt19937(9));
    EXPECT_GE(data.cells.size(), static_cast<std::size_t>(cellCount));
    data.cells.resize(static_cast<std::size_t>(cellCount));
    return data;
}

struct PrunedCase {
    const char* name;
    int columns, rows;
    int shape;
    int presetEvery;  // every n-th tile starts used: alternately at the limit and one below
    std::function<CaseData(int cellCount)> make;
    bool needsTestData = false;
};

void PrintTo(const PrunedCase& pc, std::ostream* os) {
    *os << pc.name;
}

class PrunedMatchingTest : public ::testing::TestWithParam<PrunedCase> {
  protected:
    testing::TestSession session;
};

// Matches a fresh grid against the loaded tiles with their use counts set afresh; the matched
// grid is kept in `matched` when given.
MatchResult RunCase(Session& session, const PrunedCase& pc, const CaseData& data, int32_t limit,
                    const MatchingOptions& options, CellGrid* matched = nullptr) {
    const auto every = static_cast<std::size_t>(pc.presetEvery);
    for (std::size_t i = 0; i < session.tiles.size(); ++i) {
        if (!session.tiles[i]) continue;
        const bool preset = every > 0 && i % every == 0;
        session.tiles[i]->UseCount = !preset ? 0 : (i / every) % 2 == 0 ? limit : limit - 1;
    }
    CellGrid grid = FindTiles(session, MakeGrid(pc.columns, pc.rows, data.cells), limit,
                              TileShapeFromCode(pc.shape), {}, options);
    MatchResult result = CollectMatching(grid, session);
    if (matched != nullptr) *matched = std::move(grid);
    return result;
}

TEST_P(PrunedMatchingTest, PicksTheSameTileAsThePlainLoopForEveryCell) {
    const PrunedCase& pc = GetParam();
    if (pc.needsTestData && !testing::HasTestData())
        GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    const CaseData data = pc.make(pc.columns * pc.rows);
    LoadTiles(session, data.tiles, TileShapeFromCode(pc.shape));
    for (int32_t distance : {0, 1, 3}) {
        for (int32_t limit : {1, 2, 100000}) {
            MatchingOptions plain;
            plain.seed = 31 + static_cast<uint64_t>(limit);
            plain.plainLoop = true;
            plain.minDistance = distance;
            CellGrid matched;
            const MatchResult expected = RunCase(session, pc, data, limit, plain, &matched);
            if (distance > 0) {
                const LikenessFigures figures =
                    MeasureMatching(matched, session.tiles, TileShapeFromCode(pc.shape));
                EXPECT_TRUE(figures.closestRepeat == 0 || figures.closestRepeat > distance)
                    << pc.name << " distance " << distance << " repeat at " << figures.closestRepeat;
            }
            // The pruned search on 1 to 3 threads, the scan, and whatever FindTiles picks by itself.
            const std::pair<MatchingSearch, int> runs[] = {{MatchingSearch::Pruned, 1},
                                                           {MatchingSearch::Pruned, 2},
                                                           {MatchingSearch::Pruned, 3},
                                                           {MatchingSearch::Scan, 2},
                                                           {MatchingSearch::Automatic, 0}};
            for (const auto& [search, threads] : runs) {
                // The scan of 100,000 tiles with a distance is the plain loop's work again.
                if (search == MatchingSearch::Scan && data.tiles.size() > 20000 && distance > 0) continue;
                MatchingOptions options = plain;
                options.plainLoop = false;
                options.search = search;
                options.threads = threads;
                ExpectSameMatching(expected, RunCase(session, pc, data, limit, options),
                                   std::string(pc.name) + " distance " + std::to_string(distance) +
                                       " limit " + std::to_string(limit) + " search " +
                                       std::to_string(static_cast<int>(search)) + " threads " +
                                       std::to_string(threads));
                if (HasFailure()) return;
            }
        }
    }
}

// The detail matching: the tiles get inner details (many 0, many equal, some large), so ties
// and the detail's share of the bounds are both tried, at several weights.
TEST_P(PrunedMatchingTest, PicksTheSameTileAsThePlainLoopByDetail) {
    const PrunedCase& pc = GetParam();
    if (pc.needsTestData && !testing::HasTestData())
        GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    const CaseData data = pc.make(pc.columns * pc.rows);
    const TileShape shape = TileShapeFromCode(pc.shape);
    LoadTiles(session, data.tiles, shape);
    std::mt19937 rng(41);
    for (auto& tile : session.tiles) {
        if (!tile) continue;
        const uint32_t kind = rng() % 4;
        tile->Detail[ShapeIndex(shape)] = kind == 0   ? 0.0f
                                          : kind == 1 ? 12.0f
                                                      : static_cast<float>(rng() % 400000) / 97.0f;
    }
    for (double weight : {0.0, 0.37, kDetailWeight}) {
        for (int32_t distance : {0, 3}) {
            for (int32_t limit : {1, 100000}) {
                MatchingOptions plain;
                plain.seed = 7 + static_cast<uint64_t>(limit);
                plain.plainLoop = true;
                plain.minDistance = distance;
                plain.match = TileMatch::Detail;
                plain.detailWeight = weight;
                const MatchResult expected = RunCase(session, pc, data, limit, plain);
                for (int threads : {1, 3}) {
                    MatchingOptions options = plain;
                    options.plainLoop = false;
                    options.threads = threads;
                    ExpectSameMatching(expected, RunCase(session, pc, data, limit, options),
                                       std::string(pc.name) + " weight " + std::to_string(weight) +
                                           " distance " + std::to_string(distance) + " limit " +
                                           std::to_string(limit) + " threads " + std::to_string(threads));
                    if (HasFailure()) return;
                }
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    TiesLimitsAndSizes, PrunedMatchingTest,
    ::testing::Values(
        PrunedCase{"one tile", 3, 3, 0, 0, [](int n) { return FromPalette({}, 1, 0, n); }},
        PrunedCase{"two colours", 9, 7, 2, 0,
                   [](int n) {
                       return FromPalette({0x000000, 0xFFFFFF}, 37, 0, n);
                   }},
        PrunedCase{"three greys with gaps and used tiles", 12, 10, 1, 5,
                   [](int n) {
                       return FromPalette({0x101010, 0x111111, 0x121212}, 203, 7, n);
                   }},
        PrunedCase{"near colours", 25, 20, 0, 0,
                   [](int n) {
                       return FromPalette({0x404040, 0x404041, 0x414040, 0x404140}, 1000, 0, n);
                   }},
        PrunedCase{"all signatures equal", 20, 20, 2, 7,
                   [](int n) { return FromPalette({0x336699}, 300, 13, n); }},
        PrunedCase{"spread colours", 20, 20, 0, 0, [](int n) { return FromPalette({}, 2003, 97, n); }},
        PrunedCase{"17 gradient tiles", 6, 5, 1, 0, [](int n) { return Gradients(17, n); }},
        PrunedCase{"5000 gradient tiles", 15, 14, 2, 11, [](int n) { return Gradients(5000, n); }},
        PrunedCase{"values beyond a byte", 10, 10, 0, 0, [](int n) { return BeyondAByte(3000, n); }},
        PrunedCase{"tight bounds and ties", 16, 12, 1, 9, [](int n) { return ParallelShifts(n); }},
        PrunedCase{"100000 gradient tiles", 5, 4, 2, 0, [](int n) { return Gradients(100000, n); }},
        PrunedCase{"photographs and gradients", 30, 20, 2, 0,
                   [](int n) { return Pictures(TileShape::Landscape, n); }, true}),
    [](const auto& test) {
        std::string name = test.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST(PrunedMatchingProgressTest, BarRunsCellByCellToOneHundred) {
    testing::TestSession session;
    std::mt19937 rng(3);
    std::vector<ColorSignature> cells;
    for (int i = 0; i < 250; ++i) cells.push_back(NaturalSignature(rng));
    std::vector<TileEntry> tiles;
    for (int i = 0; i < 100; ++i) tiles.push_back(NaturalSignature(rng));
    LoadTiles(session, tiles, TileShape::Square);
    testing::ProgressRecorder recorder;
    MatchingOptions options;
    options.seed = 17;
    options.search = MatchingSearch::Pruned;
    options.threads = 2;
    FindTiles(session, MakeGrid(25, 10, cells), 5, TileShape::Square, recorder.Outputs(), options);
    const std::string label = FormatLanguageWord(session.messages, "GaugeMessages", "FindTiles", {"99"});
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{label, ""}));
    std::vector<int> expected;
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    expected.push_back(0);
    EXPECT_EQ(recorder.positions, expected);
}

}  // namespace
}  // namespace pixadra
