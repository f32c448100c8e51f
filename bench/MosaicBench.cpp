// The mosaic engine's heavy steps on generated data: composition (cell by cell on one thread
// against each tile once on all cores), a whole render job without a preview (the command line)
// and with one (the wizard), and the preview made from the mosaic in memory against reading the
// file back. Matching has its own file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/IndexLoading.h"
#include "engine/mosaic/BigBmp.h"
#include "engine/mosaic/Composition.h"
#include "engine/mosaic/MosaicPreview.h"
#include "engine/mosaic/RenderJob.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/PreviewImage.h"
#include "imaging/Resampling.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Language.h"

namespace pixadra {
namespace {

constexpr int kCellColumns = 100, kCellRows = 100;  // 10,000 cells
constexpr int kUseLimit = 5;
constexpr int kDatabaseTiles = 2500;
constexpr int kComposedTiles = 2000;  // each used 5 times by the 10,000 cells

// A photograph-like picture: gradients, a soft texture and pixel noise, so JPEG has work to do.
Bitmap NaturalPicture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap picture(width, height);
    int base[3], across[3], down[3];
    for (int ch = 0; ch < 3; ++ch) {
        base[ch] = static_cast<int>(rng() % 200) + 28;
        across[ch] = static_cast<int>(rng() % 121) - 60;
        down[ch] = static_cast<int>(rng() % 121) - 60;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const int texture = ((x / 7 + y / 5) % 3) * 6;
            for (int ch = 0; ch < 3; ++ch) {
                const int v = base[ch] + across[ch] * x / width + down[ch] * y / height + texture +
                              static_cast<int>(rng() % 13) - 6;
                p[2 - ch] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return picture;
}

// A database of 346 x 259 tiles (what resolution 300 stores for 4:3 pictures) and a 4000 x 3000
// input picture, made once in a temporary folder.
struct RenderData {
    testing::TempFolder scratch;
    std::string folder = scratch.Path();
    std::string input;
};

RenderData& Rendering() {
    static RenderData data;
    static const bool made = [] {
        RenderData& d = data;
        testing::TestSession session;
        for (int i = 0; i < kDatabaseTiles; ++i) {
            Bitmap picture = NaturalPicture(346, 259, static_cast<uint32_t>(i + 1));
            AddPicture(session, picture, d.folder + "pictures/p" + std::to_string(i) + ".jpg",
                       d.folder + "bench", 90000, false, nullptr, 0);
        }
        d.input = d.folder + "input.jpg";
        const std::vector<uint8_t> jpeg = EncodeJpeg(NaturalPicture(4000, 3000, 12345), 90);
        WriteWholeFileAtomically(d.input, jpeg.data(), jpeg.size());
        return true;
    }();
    (void)made;
    return data;
}

// 10,000 cells, each of the first 2,000 tiles in 5 of them, in a shuffled order.
void PrepareComposition(Session& session) {
    RenderData& data = Rendering();
    LoadDataBase(session, data.folder + "bench");
    std::vector<int> uses;
    for (int i = 0; i < kCellColumns * kCellRows; ++i) uses.push_back(i % kComposedTiles);
    std::shuffle(uses.begin(), uses.end(), std::mt19937(3));
    CellGrid& grid = session.grid;
    grid.assign(kCellColumns, std::vector<TTile>(kCellRows));
    for (int c = 0; c < kCellColumns; ++c)
        for (int r = 0; r < kCellRows; ++r) {
            const TDataBaseTile& tile = *session.tiles[static_cast<std::size_t>(uses[c * kCellRows + r])];
            TTile& cell = grid[c][r];
            cell.Found = true;
            cell.DataBaseName = tile.DataBaseName;
            cell.DataOffset = tile.DataOffset;
            cell.DataSize = tile.DataSize;
        }
}

void CompositionBenchmark(benchmark::State& state, bool everyCell) {
    RenderData& data = Rendering();
    testing::TestSession session;
    PrepareComposition(session);
    CompositionOptions options;
    options.decodeEveryCell = everyCell;
    for (auto _ : state)
        CreatePicture(session, data.folder + "mosaic.bmp", 28 * 21, TileShape::Landscape, data.folder, {},
                      options);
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

class AnswerYes : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest&) override { return ModalResult::Yes; }
    void PresentPlain(const std::string&) override {}
};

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
        request.hasSeed = true;
        request.seed = 11;
        BenchPreview preview;
        if (RenderMosaic(session, request, withPreview ? &preview : nullptr).outcome !=
            RenderOutcome::Previewed)
            state.SkipWithError("render not previewed");
        if (withPreview && preview.shownWidth == 0) state.SkipWithError("no preview shown");
    }
    state.counters["cells"] = static_cast<double>(GridColumns(session.grid) * GridRows(session.grid));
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
        if (!LoadPicture(data.file, done) || !FitIntoBox(done, fitted, 237, 317))
            state.SkipWithError("no preview");
        benchmark::DoNotOptimize(fitted.Data());
    }
}
void BM_PreviewFromMosaicInMemory(benchmark::State& state) {
    PreviewData& data = Previewing();
    Bitmap expected;
    LoadPicture(data.file, expected);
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
