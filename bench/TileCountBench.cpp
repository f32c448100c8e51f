// What a hundred times as many tiles cost, on signatures from photographs: the whole render job
// (as the command line runs it) from 1,000 and from 100,000 tiles, and the pruned search alone.
//
// The tiles are 4:3 windows of random place and size cut from the conformance photographs,
// with the mean-colour signatures that adding stores (none black throughout); the cells are the largest
// photograph enlarged to 3,200 x 2,400 pixels, in 10,000 cells of 32 x 24 pixels. The database is written
// directly: its index holds 100,000 records (the first 1,000 form the small database), and its
// data file holds 1,000 JPEG pictures of 300 x 225 pixels (windows of the same photographs),
// record i pointing at picture i mod 1,000. The composition decodes each distinct picture once,
// so both renders decode at most the same 1,000 pictures and the ratio ("x_1000") measures what
// the tile count itself costs: loading the index, building the search and matching. The use
// limit 10 lets 1,000 tiles fill the 10,000 cells.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Photographs.h"
#include "common/Scratch.h"
#include "engine/adding/TileSignature.h"
#include "engine/database/IndexFormat.h"
#include "engine/matching/MeanColorTree.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/RenderJob.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/AtomicFileWriter.h"
#include "support/ByteSink.h"
#include "support/Dialogs.h"

namespace pixadra {
namespace {

constexpr int kMostTiles = 100000;
constexpr int kPictures = 1000;  // distinct JPEG pictures in the data file
constexpr int kCells = 10000;
constexpr int kTileWidth = 32, kTileHeight = 24;
constexpr int kInputWidth = 3200, kInputHeight = 2400;
constexpr int kUseLimit = 10;

struct PhotoData {
    testing::TempFolder scratch;
    std::vector<Bitmap> photos;
    std::vector<PackedSignature> tiles;  // landscape signatures, the first n for n tiles
    std::vector<ColorSignature> cells;   // column by column
    int columns = 0, rows = 0;
    std::string input;
    std::map<int, double> renderSeconds, renderCpuSeconds, searchSeconds;  // by tile count
};

PhotoData& Photos() {
    static PhotoData data;
    static const bool made = [] {
        PhotoData* d = &data;
        d->photos = LoadPhotographs();
        if (d->photos.empty()) return false;
        std::mt19937 rng(23);
        // Windows black throughout are left out: the loader takes an all-black signature for a
        // picture that no tile shape can be cut from, and one photograph has a black border.
        while (d->tiles.size() < static_cast<std::size_t>(kMostTiles)) {
            const PackedSignature signature = PackedTileSignature(RandomWindow(d->photos, rng));
            if (signature != PackedSignature{}) d->tiles.push_back(signature);
        }

        const Bitmap input = LargestResampled(d->photos, kInputWidth, kInputHeight);
        d->input = d->scratch.File("input.jpg");
        const std::vector<uint8_t> jpeg = EncodeJpeg(input, 90);
        WriteWholeFileAtomically(d->input, jpeg.data(), jpeg.size());
        testing::TestSession session;
        const CellGrid analysed = AnalysePicture(session, input, kCells, TileShape::Landscape);
        d->columns = GridColumns(analysed);
        d->rows = GridRows(analysed);
        for (const auto& column : analysed)
            for (const TTile& cell : column) d->cells.push_back(cell.Signature);

        // The data file's pictures, then the two indexes over them.
        MemorySink pictures;
        std::vector<std::pair<int64_t, int64_t>> places;
        for (int i = 0; i < kPictures; ++i) {
            Bitmap picture;
            BoxResample(RandomWindow(d->photos, rng), picture, 300, 225);
            const std::vector<uint8_t> bytes = EncodeJpeg(picture, 90);
            places.emplace_back(static_cast<int64_t>(pictures.bytes.size()),
                                static_cast<int64_t>(bytes.size()));
            pictures.Write(bytes.data(), bytes.size());
        }
        for (int count : {kPictures, kMostTiles}) {
            const std::string db = d->scratch.File("tiles" + std::to_string(count));
            MemorySink index;
            WriteIndexHeader(index);
            for (int i = 0; i < count; ++i) {
                IndexRecord record;
                std::tie(record.DataOffset, record.DataSize) =
                    places[static_cast<std::size_t>(i % kPictures)];
                record.SquareSignature = record.PortraitSignature = record.LandscapeSignature =
                    d->tiles[static_cast<std::size_t>(i)];
                record.FileName = "/home/user/Pictures/Photos " + std::to_string(i / 500) + "/IMG_" +
                                  std::to_string(i) + ".JPG";
                record.Source = "Photograph " + std::to_string(i);
                const std::vector<uint8_t> encoded = EncodeIndexRecord(record);
                index.Write(encoded.data(), encoded.size());
            }
            WriteWholeFileAtomically(db + ".idx", index.bytes.data(), index.bytes.size());
            WriteWholeFileAtomically(db + ".dat", pictures.bytes.data(), pictures.bytes.size());
        }
        // For timing the whole command: PIXADRA_TILE_COUNT_DATA names a folder that gets the
        // databases and the input picture.
        if (const char* folder = std::getenv("PIXADRA_TILE_COUNT_DATA")) {
            for (const std::string name :
                 {"tiles1000.idx", "tiles1000.dat", "tiles100000.idx", "tiles100000.dat", "input.jpg"})
                std::filesystem::copy_file(d->scratch.File(name), std::filesystem::path(folder) / name,
                                           std::filesystem::copy_options::overwrite_existing);
        }
        return true;
    }();
    (void)made;
    return data;
}

class AnswerYes : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest&) override { return ModalResult::Yes; }
    void PresentPlain(const std::string&) override {}
};

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The whole job: the input picture read, the index loaded, the cells analysed and matched, the
// mosaic composed and written with its sources table; no preview.
void BM_RenderByTileCount(benchmark::State& state) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, !data.photos.empty())) return;
    const int tiles = static_cast<int>(state.range(0));
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    double seconds = 0, cpuSeconds = 0;
    CellGrid rendered;
    for (auto _ : state) {
        RenderRequest request;
        request.inputPath = data.input;
        request.inputWidth = kInputWidth;
        request.inputHeight = kInputHeight;
        request.outputPath = data.scratch.File("render.bmp");
        request.databaseFolder = data.scratch.Path();
        request.databaseNames = {"tiles" + std::to_string(tiles)};
        request.tileCount = kCells;
        request.tileWidth = kTileWidth;
        request.tileHeight = kTileHeight;
        request.useLimit = kUseLimit;
        request.sourcesTable = true;
        request.seed = 5;
        const double cpuStart = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        RenderResult result = RenderMosaic(session, request, nullptr);
        if (result.outcome != RenderOutcome::Previewed) state.SkipWithError("render not finished");
        rendered = std::move(result.grid);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        cpuSeconds += CpuSeconds() - cpuStart;
    }
    const auto runs = static_cast<double>(state.iterations());
    data.renderSeconds[tiles] = seconds / runs;
    data.renderCpuSeconds[tiles] = cpuSeconds / runs;
    if (tiles != kPictures && data.renderSeconds.count(kPictures) != 0) {
        // Target: at most 1.5 at 100,000 tiles.
        state.counters["x_1000"] = data.renderSeconds[tiles] / data.renderSeconds[kPictures];
        state.counters["x_1000_cpu"] = data.renderCpuSeconds[tiles] / data.renderCpuSeconds[kPictures];
    }
    state.counters["tiles"] = static_cast<double>(session.tiles.size());
    state.counters["cells"] = static_cast<double>(GridColumns(rendered) * GridRows(rendered));
}
BENCHMARK(BM_RenderByTileCount)
    ->Arg(kPictures)
    ->Arg(kMostTiles)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The pruned search alone on the same cells and tiles, as the render runs it (threads from the
// machine), tree building included.
void BM_PrunedSearchOnPhotographs(benchmark::State& state) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, !data.photos.empty())) return;
    const int tiles = static_cast<int>(state.range(0));
    testing::TestSession session;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CellGrid grid(static_cast<std::size_t>(data.columns),
                      std::vector<TTile>(static_cast<std::size_t>(data.rows)));
        for (int c = 0; c < data.columns; ++c)
            for (int r = 0; r < data.rows; ++r)
                grid[c][r].Signature = data.cells[static_cast<std::size_t>(c * data.rows + r)];
        session.tiles.clear();
        for (int i = 0; i < tiles; ++i) {
            session.tiles.Add().Signatures[ShapeIndex(TileShape::Landscape)] =
                data.tiles[static_cast<std::size_t>(i)];
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        FindTiles(session, std::move(grid), kUseLimit, TileShape::Landscape, {},
                  MatchingOptions{.seed = 5, .search = MatchingSearch::Pruned});
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    data.searchSeconds[tiles] = seconds / static_cast<double>(state.iterations());
    if (tiles != kPictures && data.searchSeconds.count(kPictures) != 0)
        state.counters["x_1000"] = data.searchSeconds[tiles] / data.searchSeconds[kPictures];
    state.counters["tiles"] = tiles;
}
BENCHMARK(BM_PrunedSearchOnPhotographs)
    ->Arg(kPictures)
    ->Arg(kMostTiles)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

std::vector<MeanColorTree::Tile> TreeTiles(const PhotoData& data, int count) {
    std::vector<MeanColorTree::Tile> tiles;
    tiles.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) tiles.push_back({data.tiles[static_cast<std::size_t>(i)], i});
    return tiles;
}

// Building the search's tree alone, on one thread and on two.
void BM_TileTreeBuildOnPhotographs(benchmark::State& state) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, !data.photos.empty())) return;
    const std::vector<MeanColorTree::Tile> tiles = TreeTiles(data, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        MeanColorTree tree(tiles, static_cast<int>(state.range(1)));
        benchmark::DoNotOptimize(&tree);
    }
    state.counters["tiles"] = static_cast<double>(tiles.size());
}
BENCHMARK(BM_TileTreeBuildOnPhotographs)
    ->Args({kPictures, 1})
    ->Args({kMostTiles, 1})
    ->Args({kMostTiles, 2})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The nearest tile for every cell on one thread, no tile used up: what the bounds save.
void BM_TileTreeNearestOnPhotographs(benchmark::State& state) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, !data.photos.empty())) return;
    const MeanColorTree tree(TreeTiles(data, static_cast<int>(state.range(0))));
    std::vector<MeanColorTree::Query> queries;
    for (const ColorSignature& cell : data.cells)
        queries.push_back(MeanColorTree::MakeQuery(SubCellColorsOf(cell)));
    for (auto _ : state)
        for (const MeanColorTree::Query& query : queries) benchmark::DoNotOptimize(tree.Nearest(query));
    state.counters["cells"] = static_cast<double>(queries.size());
}
BENCHMARK(BM_TileTreeNearestOnPhotographs)->Arg(kPictures)->Arg(kMostTiles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixadra
