// The likeness controls of matching on 10,000 cells: the best assignment (2,000 tiles at use
// limit 5, 100,000 tiles at use limit 1) and the minimum distance 5 (100,000 tiles, use limit 5),
// each against the random order on the same cells and tiles ("x_random": how many times as long).
// Photograph-like signatures (NaturalSignature). Then what the best assignment buys on real
// photographs: tiles cut from the conformance photographs, cells from one of them, where the
// counters give the mean and the 99th percentile of the cell distance in both orders and the
// tiles left unused with every picture asked for at least once; and the PSNR that colour
// correction 30 % adds to whole renders from windows of those photographs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Photographs.h"
#include "common/NaturalSignature.h"
#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/adding/TileSignature.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/RenderJob.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"

namespace pixadra {
namespace {

using testing::NaturalSignature;

constexpr int kColumns = 100, kRows = 100;  // 10,000 cells
constexpr int kMostTiles = 100000;

struct Signatures {
    std::vector<ColorSignature> cells, tiles;
    std::map<std::tuple<int, int>, double> randomSeconds;  // by tiles and use limit
};

Signatures& Data() {
    static Signatures data = [] {
        Signatures d;
        std::mt19937 rng(1);
        for (int i = 0; i < kColumns * kRows; ++i) d.cells.push_back(NaturalSignature(rng));
        for (int i = 0; i < kMostTiles; ++i) d.tiles.push_back(NaturalSignature(rng));
        return d;
    }();
    return data;
}

// Loads the first `tileCount` tiles into the session; the grid of the cells to match.
CellGrid Prepare(Session& session, const std::vector<ColorSignature>& cells, int columns, int rows,
                 const std::vector<ColorSignature>& tiles, std::size_t tileCount) {
    CellGrid grid(static_cast<std::size_t>(columns), std::vector<TTile>(static_cast<std::size_t>(rows)));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) grid[c][r].Signature = cells[static_cast<std::size_t>(c * rows + r)];
    session.tiles.clear();
    for (std::size_t i = 0; i < tileCount; ++i) {
        session.tiles.Add().Signatures[ShapeIndex(TileShape::Landscape)] = PackSignature(tiles[i]);
    }
    return grid;
}

// Arguments: tiles, use limit, minimum distance, 1 for the best assignment.
void BM_Likeness(benchmark::State& state) {
    const int tiles = static_cast<int>(state.range(0));
    const int32_t limit = static_cast<int32_t>(state.range(1));
    MatchingOptions options{
        .seed = 7,
        .minDistance = static_cast<int32_t>(state.range(2)),
        .assignment = state.range(3) != 0 ? TileAssignment::Optimal : TileAssignment::Random};
    testing::TestSession session;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CellGrid grid =
            Prepare(session, Data().cells, kColumns, kRows, Data().tiles, static_cast<std::size_t>(tiles));
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        grid = FindTiles(session, std::move(grid), limit, TileShape::Landscape, {}, options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= static_cast<double>(state.iterations());
    const bool today = options.minDistance == 0 && options.assignment == TileAssignment::Random;
    if (today) Data().randomSeconds[{tiles, limit}] = seconds;
    const auto found = Data().randomSeconds.find({tiles, limit});
    if (!today && found != Data().randomSeconds.end()) state.counters["x_random"] = seconds / found->second;
    state.counters["tiles"] = tiles;
    state.counters["limit"] = limit;
}
// Today's random order first, so that the others can say how much longer they take.
BENCHMARK(BM_Likeness)
    ->ArgNames({"tiles", "limit", "distance", "optimal"})
    ->Args({2000, 5, 0, 0})
    ->Args({2000, 5, 0, 1})
    ->Args({kMostTiles, 1, 0, 0})
    ->Args({kMostTiles, 1, 0, 1})
    ->Args({kMostTiles, 5, 0, 0})
    ->Args({kMostTiles, 5, 5, 0})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// Cell distances as FindBestTile sums them, for the matched cells.
std::vector<double> CellDistances(const CellGrid& grid, const Session& session) {
    std::vector<double> out;
    for (const auto& column : grid)
        for (const TTile& cell : column) {
            if (!cell.Found) continue;
            const PackedSignature& tile = session.tiles[static_cast<std::size_t>(cell.TileIndex)]
                                              ->Signatures[ShapeIndex(TileShape::Landscape)];
            double sum = 0.0;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    sum += ColorDistance(SignatureColor(tile, c, r), SignatureColor(cell.Signature, c, r));
            out.push_back(sum);
        }
    std::sort(out.begin(), out.end());
    return out;
}

double Percentile(const std::vector<double>& sorted, int percent) {
    return sorted.empty() ? 0.0 : sorted[(sorted.size() * static_cast<std::size_t>(percent) + 99) / 100 - 1];
}

double Mean(const std::vector<double>& values) {
    double sum = 0.0;
    for (double v : values) sum += v;
    return values.empty() ? 0.0 : sum / static_cast<double>(values.size());
}

// `count` windows of random place and size (4:3) cut from the photographs, one at a time.
void ForEachWindow(const std::vector<Bitmap>& photos, std::size_t count, uint32_t seed,
                   const std::function<void(Bitmap&)>& take) {
    std::mt19937 rng(seed);
    for (std::size_t made = 0; made < count; ++made) {
        Bitmap window = RandomWindow(photos, rng);
        take(window);
    }
}

// The largest photograph enlarged to 2,560 x 1,920 pixels: the picture of 10,000 cells.
Bitmap LargestEnlarged(const std::vector<Bitmap>& photos) {
    return LargestResampled(photos, 2560, 1920);
}

// 2,000 tiles: windows cut from the photographs; 10,000 cells: the largest photograph enlarged.
void BM_QualityOnPhotographs(benchmark::State& state) {
    const std::vector<Bitmap> photos = LoadPhotographs();
    if (!PhotographsPresent(state, !photos.empty())) return;
    std::vector<ColorSignature> tiles;
    ForEachWindow(photos, 2000, 4, [&](Bitmap& window) {
        ColorSignature signature{};
        TileSignature(window, signature);
        tiles.push_back(signature);
    });
    const Bitmap input = LargestEnlarged(photos);

    testing::TestSession session;
    const CellGrid analysed = AnalysePicture(session, input, 10000, TileShape::Landscape);
    std::vector<ColorSignature> cells;
    const int columns = GridColumns(analysed), rows = GridRows(analysed);
    for (const auto& column : analysed)
        for (const TTile& cell : column) cells.push_back(cell.Signature);

    std::vector<double> random, best;
    int64_t unused = 0;
    for (auto _ : state) {
        CellGrid grid = FindTiles(session, Prepare(session, cells, columns, rows, tiles, tiles.size()), 5,
                                  TileShape::Landscape, {}, MatchingOptions{.seed = 3});
        random = CellDistances(grid, session);
        grid = FindTiles(session, Prepare(session, cells, columns, rows, tiles, tiles.size()), 5,
                         TileShape::Landscape, {},
                         MatchingOptions{.seed = 3, .assignment = TileAssignment::Optimal, .minUses = 1});
        best = CellDistances(grid, session);
        unused = std::count_if(session.tiles.begin(), session.tiles.end(),
                               [](const auto& t) { return t->UseCount == 0; });
    }
    state.counters["cells"] = static_cast<double>(cells.size());
    state.counters["mean_random"] = Mean(random);
    state.counters["mean_optimal"] = Mean(best);
    state.counters["p99_random"] = Percentile(random, 99);
    state.counters["p99_optimal"] = Percentile(best, 99);
    state.counters["p99_drop"] = 1.0 - Percentile(best, 99) / Percentile(random, 99);
    state.counters["unused_tiles"] = static_cast<double>(unused);
}
BENCHMARK(BM_QualityOnPhotographs)->Iterations(1)->Unit(benchmark::kMillisecond);

class AnswerYes : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest&) override { return ModalResult::Yes; }
    void PresentPlain(const std::string&) override {}
};

// What colour correction 30 % does to the PSNR of whole renders: a database of 2,000 windows
// cut from the photographs (stored as the command line's add stores pictures), the largest
// photograph enlarged as the picture, 10,000 cells of 28 x 21 pixels, a minimum distance of 4
// and no use limit to speak of.
void BM_ColorCorrectionOnPhotographs(benchmark::State& state) {
    const std::vector<Bitmap> photos = LoadPhotographs();
    if (!PhotographsPresent(state, !photos.empty())) return;
    testing::TempFolder scratch;
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    int number = 0;
    ForEachWindow(photos, 2000, 4, [&](Bitmap& window) {
        AddPicture(session, window, scratch.File("windows/w" + std::to_string(++number) + ".jpg"),
                   scratch.File("photos"), 90000, false, nullptr, 0);
    });
    const std::vector<uint8_t> jpeg = EncodeJpeg(LargestEnlarged(photos), 95);
    WriteWholeFileAtomically(scratch.File("input.jpg"), jpeg.data(), jpeg.size());

    auto psnr = [&](int32_t percent) {
        RenderRequest request;
        request.inputPath = scratch.File("input.jpg");
        request.outputPath = scratch.File("mosaic.bmp");
        request.databaseFolder = scratch.Path();
        request.databaseNames = {"photos"};
        request.tileCount = 10000;
        request.useLimit = 1000000;
        request.seed = 5;
        request.minDistance = 4;
        request.colorCorrection = percent;
        request.measureLikeness = true;
        const RenderResult result = RenderMosaic(session, request, nullptr);
        return result.likeness ? result.likeness->psnr : 0.0;
    };
    double none = 0, corrected = 0;
    for (auto _ : state) {
        none = psnr(0);
        corrected = psnr(30);
    }
    state.counters["tiles"] = static_cast<double>(session.tiles.size());
    state.counters["psnr_none"] = none;
    state.counters["psnr_30"] = corrected;
    state.counters["gain_db"] = corrected - none;
}
BENCHMARK(BM_ColorCorrectionOnPhotographs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixadra
