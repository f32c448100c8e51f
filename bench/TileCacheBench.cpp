// The whole render of 10,000 cells from 2,000 real-photo tiles (32 x 24 pixels), first and again,
// through the caches of scaled tiles against the plain decode path: as the command line renders
// (a cache on disk, no preview) and as the wizard's loop does (a cache in memory, a preview);
// the plain path of each without a cache; the plain path and the cold disk cache also with quick
// decoding.
// "cold" renders with an empty cache each time, "warm" with the cache its first render filled.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "PhotoDatabase.h"
#include "Photographs.h"
#include "RenderData.h"
#include "engine/render/RenderJob.h"
#include "engine/tilecache/DiskTileCache.h"
#include "engine/tilecache/MemoryTileCache.h"
#include "imaging/PreviewImage.h"

namespace pixadra {
namespace {

constexpr int kCells = 10000;

class NoPreview : public PreviewImage {
  public:
    int Width() const override { return 237; }
    int Height() const override { return 317; }
    void Show(const Bitmap&) override {}
    void Clear() override {}
};

enum class Cache { None, NoneWithPreview, DiskCold, DiskWarm, MemoryCold, MemoryWarm };

// `quick`: the stored tiles decoded at a reduced scale (quick decoding).
void RenderPhotos(benchmark::State& state, Cache cache, bool quick = false) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, data.present)) return;
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    const bool wizard =
        cache == Cache::NoneWithPreview || cache == Cache::MemoryCold || cache == Cache::MemoryWarm;
    const std::string cacheFolder = data.folder + "cache/";
    MemoryTileCache memory;
    auto render = [&](TileCacheStore* store) {
        RenderRequest request;
        request.inputPath = data.input;
        request.inputWidth = 2560;
        request.inputHeight = 1920;
        request.outputPath = data.folder + "render.bmp";
        request.databaseFolder = data.folder;
        request.databaseNames = {"photos"};
        request.tileCount = kCells;
        request.tileWidth = 32;
        request.tileHeight = 24;
        request.useLimit = 5;
        request.seed = 11;
        request.bands.tileStore = store;
        request.bands.quickDecode = quick;
        NoPreview preview;
        if (RenderMosaic(session, request, wizard ? &preview : nullptr).outcome != RenderOutcome::Previewed)
            state.SkipWithError("render not previewed");
    };
    auto diskRender = [&] {
        DiskTileCache disk(cacheFolder);
        render(&disk);
        disk.Trim();
    };
    std::filesystem::remove_all(cacheFolder);
    if (cache == Cache::DiskWarm) diskRender();
    if (cache == Cache::MemoryWarm) render(&memory);
    for (auto _ : state) {
        if (cache == Cache::DiskCold) {
            state.PauseTiming();
            std::filesystem::remove_all(cacheFolder);
            state.ResumeTiming();
        }
        switch (cache) {
            case Cache::None:
            case Cache::NoneWithPreview:
                render(nullptr);
                break;
            case Cache::DiskCold:
            case Cache::DiskWarm:
                diskRender();
                break;
            case Cache::MemoryCold: {
                MemoryTileCache fresh;
                render(&fresh);
                break;
            }
            case Cache::MemoryWarm:
                render(&memory);
                break;
        }
    }
    std::filesystem::remove_all(cacheFolder);
    state.counters["tiles"] = static_cast<double>(session.tiles.size());
}

void BM_PhotoRenderPlain(benchmark::State& state) {
    RenderPhotos(state, Cache::None);
}
void BM_PhotoRenderPlainWithPreview(benchmark::State& state) {
    RenderPhotos(state, Cache::NoneWithPreview);
}
void BM_PhotoRenderDiskCacheCold(benchmark::State& state) {
    RenderPhotos(state, Cache::DiskCold);
}
void BM_PhotoRenderDiskCacheWarm(benchmark::State& state) {
    RenderPhotos(state, Cache::DiskWarm);
}
void BM_PhotoRenderPlainQuick(benchmark::State& state) {
    RenderPhotos(state, Cache::None, true);
}
void BM_PhotoRenderDiskCacheColdQuick(benchmark::State& state) {
    RenderPhotos(state, Cache::DiskCold, true);
}
void BM_PhotoRenderMemoryCacheCold(benchmark::State& state) {
    RenderPhotos(state, Cache::MemoryCold);
}
void BM_PhotoRenderMemoryCacheWarm(benchmark::State& state) {
    RenderPhotos(state, Cache::MemoryWarm);
}
// The processor time of the whole process (the composition runs on every core; steadier than
// the wall time on a busy machine), and the wall time, which also waits for the disk.
BENCHMARK(BM_PhotoRenderPlain)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderPlainWithPreview)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderDiskCacheCold)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderDiskCacheWarm)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderPlainQuick)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderDiskCacheColdQuick)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderMemoryCacheCold)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_PhotoRenderMemoryCacheWarm)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
}  // namespace pixadra
