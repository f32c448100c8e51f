// Quick decoding against the full decode. Adding 74 photos of 12 megapixels (4032 x 3024 JPEG,
// windows of the conformance photographs enlarged) at resolution 300, each way; and how far the
// results differ: the tiles those adds stored, the 2,000 real-photo tiles of the render
// benchmarks scaled to 32 x 24, and the mosaic of 10,000 cells made of them (the mean and the
// largest difference per channel), with the likeness (PSNR) of that mosaic either way. The
// render's time is BM_PhotoRenderDiskCacheColdQuick's (TileCacheBench).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PhotoDatabase.h"
#include "Photographs.h"
#include "RenderData.h"
#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/database/DataFile.h"
#include "engine/database/IndexLoading.h"
#include "engine/render/RenderJob.h"
#include "engine/session/Session.h"
#include "engine/tilecache/ScaledTiles.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr int kLargePhotos = 74;
constexpr int64_t kSide = 300;

double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The folder of the 74 photos, made on the first call; empty without the photographs.
const std::string& LargePhotoFolder() {
    static testing::TempFolder scratch;
    static const std::string folder = [] {
        const std::vector<Bitmap> photos = LoadPhotographs();
        if (photos.empty()) return std::string();
        std::mt19937 rng(30);
        for (int i = 0; i < kLargePhotos; ++i) {
            Bitmap photo;
            BoxResample(RandomWindow(photos, rng, 4, 2), photo, 4032, 3024);
            const std::vector<uint8_t> jpeg = EncodeJpeg(photo, 90);
            std::ofstream(scratch.File("p" + std::to_string(i) + ".jpg"), std::ios::binary)
                .write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
        }
        return scratch.Path();
    }();
    return folder;
}

// Adds the 74 photos to a new database `name` in the scratch folder; its path.
std::string AddLargePhotos(const std::string& name, bool quick, double* wall = nullptr,
                           double* cpu = nullptr) {
    static testing::TempFolder databases;
    const std::string database = databases.File(name);
    RemoveFile(database + ".idx");
    RemoveFile(database + ".dat");
    testing::TestSession session;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    AddPicturesToDatabase(session, LargePhotoFolder(), database,
                          {.targetArea = kSide * kSide, .minArea = kSide * kSide / 4, .quickDecode = quick});
    if (wall) *wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (cpu) *cpu = CpuSeconds() - cpuStart;
    return database;
}

void BM_AddTwelveMegapixelPhotos(benchmark::State& state, bool quick) {
    if (!PhotographsPresent(state, !LargePhotoFolder().empty())) return;
    double wall = 0, cpu = 0;
    for (auto _ : state) {
        AddLargePhotos(quick ? "quick" : "full", quick, &wall, &cpu);
        state.SetIterationTime(wall);
    }
    state.counters["cpu_s"] = cpu;
}
BENCHMARK_CAPTURE(BM_AddTwelveMegapixelPhotos, full, false)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddTwelveMegapixelPhotos, quick, true)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The mean and the largest absolute difference of each channel (red, green, blue) over pairs
// of pictures of one size.
struct ChannelDifferences {
    double sum[3] = {0, 0, 0};
    int most[3] = {0, 0, 0};
    int64_t pixels = 0;

    void Add(const Bitmap& a, const Bitmap& b) {
        for (std::size_t i = 0; i < a.ByteCount(); ++i) {
            const int channel = 2 - static_cast<int>(i % 3);  // rows are blue, green, red
            const int difference = std::abs(a.Data()[i] - b.Data()[i]);
            sum[channel] += difference;
            most[channel] = std::max(most[channel], difference);
        }
        pixels += static_cast<int64_t>(a.ByteCount() / 3);
    }
    void Report(benchmark::State& state, const std::string& what) const {
        const char* names[] = {"r", "g", "b"};
        for (int c = 0; c < 3; ++c) {
            state.counters[what + "_mean_" + names[c]] =
                pixels > 0 ? sum[c] / static_cast<double>(pixels) : 0;
            state.counters[what + "_max_" + names[c]] = most[c];
        }
    }
};

// Every tile of a database decoded, in the order stored.
std::vector<Bitmap> StoredTiles(const std::string& database) {
    testing::TestSession session;
    LoadDataBase(session, database);
    std::vector<Bitmap> tiles;
    for (const auto& tile : session.tiles) {
        const std::vector<uint8_t> jpeg = ReadTileJpeg(database, static_cast<int32_t>(tile->DataOffset),
                                                       static_cast<int32_t>(tile->DataSize));
        tiles.push_back(DecodeJpeg(jpeg.data(), jpeg.size(), "tile", kDefaultPictureCeiling));
    }
    return tiles;
}

// A render of 10,000 cells from the 2,000 photo tiles at 32 x 24, as the command line makes it
// (no cache): the mosaic and its likeness.
Bitmap RenderPhotoMosaic(bool quick, double& psnr) {
    PhotoData& data = Photos();
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    RenderRequest request;
    request.inputPath = data.input;
    request.inputWidth = 2560;
    request.inputHeight = 1920;
    request.outputPath = data.folder + (quick ? "quick.bmp" : "full.bmp");
    request.databaseFolder = data.folder;
    request.databaseNames = {"photos"};
    request.tileCount = 10000;
    request.tileWidth = 32;
    request.tileHeight = 24;
    request.seed = 11;
    request.measureLikeness = true;
    request.bands.quickDecode = quick;
    const RenderResult result = RenderMosaic(session, request, nullptr);
    psnr = result.likeness ? result.likeness->psnr : 0;
    Bitmap mosaic;
    LoadPicture(result.outputPath, mosaic, kDefaultPictureCeiling);
    return mosaic;
}

void BM_QuickDecodeDifferences(benchmark::State& state) {
    PhotoData& data = Photos();
    if (!PhotographsPresent(state, data.present && !LargePhotoFolder().empty())) return;
    ChannelDifferences added, scaled, mosaic;
    double psnrFull = 0, psnrQuick = 0;
    for (auto _ : state) {
        const std::vector<Bitmap> full = StoredTiles(AddLargePhotos("full", false));
        const std::vector<Bitmap> quick = StoredTiles(AddLargePhotos("quick", true));
        for (std::size_t t = 0; t < std::min(full.size(), quick.size()); ++t) added.Add(full[t], quick[t]);

        testing::TestSession session;
        LoadDataBase(session, data.folder + "photos");
        const TilePixels size{32, 24};
        for (const auto& tile : session.tiles) {
            const ScaledTileKey key{data.folder + "photos",
                                    static_cast<int32_t>(tile->DataOffset),
                                    static_cast<int32_t>(tile->DataSize),
                                    size.width,
                                    size.height,
                                    TileShape::Landscape};
            scaled.Add(DecodingTileSource(32 * 24, kDefaultPictureCeiling).Scaled(key),
                       DecodingTileSource(32 * 24, kDefaultPictureCeiling, true).Scaled(key));
        }
        mosaic.Add(RenderPhotoMosaic(false, psnrFull), RenderPhotoMosaic(true, psnrQuick));
    }
    added.Report(state, "added");
    scaled.Report(state, "scaled");
    mosaic.Report(state, "mosaic");
    state.counters["psnr_full"] = psnrFull;
    state.counters["psnr_quick"] = psnrQuick;
}
BENCHMARK(BM_QuickDecodeDifferences)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pixadra
