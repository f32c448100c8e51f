// The mosaic engine's heavy steps on generated data: composition (cell by cell on one thread
// against each tile once on all cores), a whole render job without a preview (the command line)
// and with one (the wizard), and the preview made from the mosaic in memory against reading the
// file back. Matching has its own file.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RenderData.h"
#include "common/Scratch.h"
#include "engine/render/BigBmp.h"
#include "engine/render/RenderJob.h"
#include "engine/session/CellGrid.h"
#include "imaging/PictureLoader.h"
#include "imaging/PreviewImage.h"
#include "imaging/Resampling.h"
#include "reference/Composition.h"
#include "reference/MosaicPreview.h"
#include "support/Dialogs.h"
#include "support/Language.h"

namespace pixadra {
namespace {

constexpr int kCellColumns = 100, kCellRows = 100;  // 10,000 cells
constexpr int kUseLimit = 5;
constexpr int kComposedTiles = 2000;  // each used 5 times by the 10,000 cells

void CompositionBenchmark(benchmark::State& state, bool everyCell) {
    RenderData& data = Rendering();
    testing::TestSession session;
    const CellGrid grid = PrepareComposition(session, kCellColumns, kCellRows, kComposedTiles);
    CompositionOptions options;
    options.decodeEveryCell = everyCell;
    for (auto _ : state)
        CreatePicture(session, grid, data.folder + "mosaic.bmp", 28 * 21, TileShape::Landscape, data.folder,
                      {}, options);
    state.counters["cells"] = kCellColumns * kCellRows;
}

void BM_ComposeCellByCellOneThread(benchmark::State& state) {
    CompositionBenchmark(state, true);
}
void BM_ComposeEachTileOnceAllCores(benchmark::State& state) {
    CompositionBenchmark(state, false);
}
BENCHMARK(BM_ComposeCellByCellOneThread)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposeEachTileOnceAllCores)->Iterations(3)->Unit(benchmark::kMillisecond);

// The wizard's preview view (237 x 317 pixels); keeps only the size of what it is shown.
class BenchPreview : public PreviewImage {
  public:
    int Width() const override { return 237; }
    int Height() const override { return 317; }
    void Show(const Bitmap& picture) override { shownWidth = picture.Width(); }
    void Clear() override {}
    int shownWidth = 0;
};

// The whole job as the command line runs it (no preview) and as the wizard does (a preview).
void RenderBenchmark(benchmark::State& state, bool withPreview) {
    RenderData& data = Rendering();
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    CellGrid rendered;
    for (auto _ : state) {
        RenderRequest request;
        request.inputPath = data.input;
        request.inputWidth = 4000;
        request.inputHeight = 3000;
        request.outputPath = data.folder + "render.bmp";
        request.databaseFolder = data.folder;
        request.databaseNames = {"bench"};
        request.tileCount = 10000;
        request.tileWidth = 28;
        request.tileHeight = 21;
        request.useLimit = kUseLimit;
        request.shape = TileShape::Landscape;
        request.sourcesTable = true;
        request.seed = 11;
        BenchPreview preview;
        RenderResult result = RenderMosaic(session, request, withPreview ? &preview : nullptr);
        if (result.outcome != RenderOutcome::Previewed) state.SkipWithError("render not previewed");
        rendered = std::move(result.grid);
        if (withPreview && preview.shownWidth == 0) state.SkipWithError("no preview shown");
    }
    state.counters["cells"] = static_cast<double>(GridColumns(rendered) * GridRows(rendered));
    state.counters["tiles"] = static_cast<double>(session.tiles.size());
}

void BM_RenderMosaic(benchmark::State& state) {
    RenderBenchmark(state, false);
}
void BM_RenderMosaicWithPreview(benchmark::State& state) {
    RenderBenchmark(state, true);
}
// CPU time of the whole process (the composition runs on every core): on a busy machine a
// steadier figure than the wall time, which also waits for the mosaic to reach the disk.
BENCHMARK(BM_RenderMosaic)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_RenderMosaicWithPreview)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Two ways to the preview of a mosaic of the size above (2800 x 2100): reading the written BMP
// back and fitting it into the wizard's view, and fitting the mosaic in memory into the view,
// which is what a render does; both must give the same pixels.
struct PreviewData {
    std::unique_ptr<TBigBmp> mosaic;
    std::string file;
};

PreviewData& Previewing() {
    static PreviewData data = [] {
        PreviewData d;
        d.mosaic = std::make_unique<TBigBmp>(2800, 2100);
        std::mt19937 rng(5);
        for (int32_t i = 0; i < d.mosaic->PixelCount; ++i) d.mosaic->Bits[i] = rng() & 0xFFFFFF;
        d.file = Rendering().folder + "preview.bmp";
        d.mosaic->SaveToFile(d.file);
        return d;
    }();
    return data;
}

void BM_PreviewReadBackAndFit(benchmark::State& state) {
    PreviewData& data = Previewing();
    for (auto _ : state) {
        Bitmap done, fitted;
        if (!LoadPicture(data.file, done, kDefaultPictureCeiling) || !FitIntoBox(done, fitted, 237, 317))
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(fitted.Data());
    }
}
void BM_PreviewFromMosaicInMemory(benchmark::State& state) {
    PreviewData& data = Previewing();
    Bitmap expected;
    LoadPicture(data.file, expected, kDefaultPictureCeiling);
    FitIntoBox(expected, expected, 237, 317);
    for (auto _ : state) {
        Bitmap fitted;
        if (!FitMosaicIntoBox(*data.mosaic, fitted, 237, 317)) state.SkipWithError("no preview");
        if (!(fitted == expected)) state.SkipWithError("the preview differs from the file read back");
    }
}
BENCHMARK(BM_PreviewReadBackAndFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFromMosaicInMemory)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixadra
