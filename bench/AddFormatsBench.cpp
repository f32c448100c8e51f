// Adding photos as phones and cameras write them: 60 photos of 12 megapixels (4032 x 3024) as
// JPEG (quality 90), HEIC (libheif's x265, quality 95) and WebP (quality 95), at resolution 300
// on every core; pictures per second. The photo is one synthetic picture (gradients, blocks and
// noise, which codes larger than most real photos) stored 60 times, so the figures compare the
// decoders, not the pictures. And the share of a JPEG's load spent in the metadata scan and the
// finishing (orientation and colour profile) when it has neither.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/FormatFixtures.h"
#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/session/Session.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureFinishing.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

constexpr int kPhotos = 60;
constexpr int64_t kSide = 300;

const Bitmap& Photo() {
    static const Bitmap photo = [] {
        std::mt19937 rng(1);
        Bitmap picture(4032, 3024);
        for (int y = 0; y < picture.Height(); ++y) {
            uint8_t* row = picture.Row(y);
            for (int x = 0; x < picture.Width(); ++x) {
                const int noise = static_cast<int>(rng() % 24);
                row[3 * x] = static_cast<uint8_t>(40 + 150 * x / 4032 + noise);
                row[3 * x + 1] = static_cast<uint8_t>(60 + 120 * y / 3024 + noise);
                row[3 * x + 2] = static_cast<uint8_t>(100 + 80 * ((x / 300 + y / 200) % 2) + noise / 2);
            }
        }
        return picture;
    }();
    return photo;
}

// The folder of the 60 photos in one format, made on first use.
std::string PhotoFolder(const std::string& extension) {
    static testing::TempFolder scratch;
    const std::string folder = scratch.File(extension.substr(1));
    if (std::filesystem::exists(folder)) return folder;
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bytes = extension == ".jpg"    ? EncodeJpeg(Photo(), 90)
                                       : extension == ".heic" ? testing::EncodeHeif(Photo())
                                                              : testing::EncodeWebp(Photo());
    for (int i = 0; i < kPhotos; ++i) {
        std::ofstream(folder + "/" + std::to_string(i) + extension, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    return folder;
}

void BM_AddPhotos(benchmark::State& state, const std::string& extension) {
    const std::string folder = PhotoFolder(extension);
    testing::TestSession session;
    testing::TempFolder databases;
    int run = 0;
    for (auto _ : state) {
        const AddingCounts counts =
            AddPicturesToDatabase(session, folder, databases.File("Photos" + std::to_string(run++)),
                                  {.targetArea = kSide * kSide, .minArea = kSide * kSide / 4});
        if (counts.added != kPhotos) state.SkipWithError("not every photo was added");
    }
    state.counters["pictures/s"] = benchmark::Counter(
        static_cast<double>(kPhotos) * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_AddPhotos, Jpeg, std::string(".jpg"))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_AddPhotos, Heic, std::string(".heic"))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_AddPhotos, Webp, std::string(".webp"))
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(1);

// The finishing's part of loading a 12-megapixel JPEG without orientation or profile.
void BM_JpegFinishingShare(benchmark::State& state) {
    const std::vector<uint8_t> jpeg = EncodeJpeg(Photo(), 90);
    double decodeSeconds = 0, finishSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        Bitmap picture = DecodeJpeg(jpeg.data(), jpeg.size(), "photo", kDefaultPictureCeiling);
        auto middle = std::chrono::steady_clock::now();
        FinishPicture(picture, JpegMetadata(jpeg.data(), jpeg.size()));
        auto end = std::chrono::steady_clock::now();
        decodeSeconds += std::chrono::duration<double>(middle - start).count();
        finishSeconds += std::chrono::duration<double>(end - middle).count();
        benchmark::DoNotOptimize(picture.Data());
    }
    state.counters["finishing %"] = 100 * finishSeconds / (decodeSeconds + finishSeconds);
}
BENCHMARK(BM_JpegFinishingShare)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace pixadra
