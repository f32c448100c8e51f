// Matching 10,000 cells with use limit 5 against 500 to 100,000 tiles of photograph-like
// signatures: the plain loop, the fast path (a SIMD scan of all tiles) and the pruned search.
// Every run checks that it chose the same tile for every cell as the first run with as many
// tiles, and reports how many times faster it was than the plain loop and the fast path of the
// same run ("x_plain", "x_fast").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "common/NaturalSignature.h"
#include "common/Scratch.h"
#include "engine/matching/TileMatching.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/Resampling.h"

namespace pixadra {
namespace {

using testing::NaturalSignature;

constexpr int kCellColumns = 100, kCellRows = 100;  // 10,000 cells
constexpr int kMostTiles = 100000;
constexpr int kUseLimit = 5;

enum class Method { Plain, Scan, Pruned };

struct MatchingData {
    std::vector<ColorSignature> cells;
    std::vector<ColorSignature> tiles;                 // the first n serve a run with n tiles
    std::map<int, std::vector<int32_t>> choices;       // by tile count, from the first run
    std::map<std::pair<Method, int>, double> seconds;  // by method and tile count
};

MatchingData& Matching() {
    static MatchingData data = [] {
        MatchingData d;
        std::mt19937 rng(1);
        for (int i = 0; i < kCellColumns * kCellRows; ++i) d.cells.push_back(NaturalSignature(rng));
        for (int i = 0; i < kMostTiles; ++i) d.tiles.push_back(NaturalSignature(rng));
        return d;
    }();
    return data;
}

// Loads the first `tileCount` tiles into the session; the grid of the cells to match.
CellGrid PrepareMatching(Session& session, int tileCount) {
    MatchingData& data = Matching();
    CellGrid grid(kCellColumns, std::vector<TTile>(kCellRows));
    for (int c = 0; c < kCellColumns; ++c)
        for (int r = 0; r < kCellRows; ++r)
            grid[c][r].Signature = data.cells[static_cast<std::size_t>(c * kCellRows + r)];
    session.tiles.clear();
    for (int i = 0; i < tileCount; ++i) {
        session.tiles.Add().Signatures[ShapeIndex(TileShape::Landscape)] =
            PackSignature(data.tiles[static_cast<std::size_t>(i)]);
    }
    return grid;
}

std::vector<int32_t> Choices(const CellGrid& grid) {
    std::vector<int32_t> choices;
    for (const auto& column : grid)
        for (const TTile& cell : column) choices.push_back(cell.Found ? cell.TileIndex : -1);
    return choices;
}

void MatchingBenchmark(benchmark::State& state, Method method, int threads = 0) {
    testing::TestSession session;
    const int tileCount = static_cast<int>(state.range(0));
    MatchingOptions options;
    options.seed = 7;
    options.plainLoop = method == Method::Plain;
    options.search = method == Method::Pruned ? MatchingSearch::Pruned : MatchingSearch::Scan;
    options.threads = threads;
    double seconds = 0;
    CellGrid matched;
    for (auto _ : state) {
        state.PauseTiming();
        CellGrid grid = PrepareMatching(session, tileCount);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        matched = FindTiles(session, std::move(grid), kUseLimit, TileShape::Landscape, {}, options);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    seconds /= static_cast<double>(state.iterations());

    MatchingData& data = Matching();
    const auto [reference, first] = data.choices.emplace(tileCount, Choices(matched));
    if (!first && reference->second != Choices(matched)) {
        state.SkipWithError("chose other tiles than the first run with as many tiles");
        return;
    }
    if (threads == 0) data.seconds[{method, tileCount}] = seconds;
    for (const auto& [other, name] :
         {std::pair{Method::Plain, "x_plain"}, std::pair{Method::Scan, "x_fast"}}) {
        const auto found = data.seconds.find({other, tileCount});
        if (other != method && found != data.seconds.end()) state.counters[name] = found->second / seconds;
    }
    state.counters["cells"] = kCellColumns * kCellRows;
    state.counters["tiles"] = tileCount;
}

void BM_MatchPlainLoop(benchmark::State& state) {
    MatchingBenchmark(state, Method::Plain);
}
void BM_MatchFastPath(benchmark::State& state) {
    MatchingBenchmark(state, Method::Scan);
}
void BM_MatchPruned(benchmark::State& state) {
    MatchingBenchmark(state, Method::Pruned);
}
void BM_MatchPrunedOneThread(benchmark::State& state) {
    MatchingBenchmark(state, Method::Pruned, 1);
}

// The plain loop takes about 100 s at 100,000 tiles, so every method runs once per size.
BENCHMARK(BM_MatchPlainLoop)->Arg(1000)->Arg(20000)->Arg(kMostTiles)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_MatchFastPath)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(kMostTiles)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchPruned)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(kMostTiles)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchPrunedOneThread)->Arg(kMostTiles)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixadra
