// Tile databases at the sizes users reach: adding forty photographs measured against their
// bare decode, loading an index of 100,000 tiles, and synchronising 100,000 found paths
// against 100,000 stored names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/adding/PictureSearch.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/IndexLoading.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "support/AtomicFileWriter.h"
#include "support/ByteSink.h"
#include "support/FileSystem.h"
#include "support/SystemInfo.h"

namespace pixadra {
namespace {

constexpr int kPictures = 40;
constexpr int kVariants = 4;  // distinct photographs; each is written ten times
constexpr int64_t kTarget = 300 * 300;
constexpr int64_t kMinimum = 150 * 150;
constexpr int kRecords = 100000;

// A function-local static, so one temporary folder is made on first use and shared by every
// benchmark here; the pictures and indexes written into it are reused by later benchmarks and
// iterations.
testing::TempFolder& Scratch() {
    static testing::TempFolder folder;
    return folder;
}

// Gradients, waves and noise: the JPEG size and decoding work of a photograph.
Bitmap Photograph(int width, int height, int variant) {
    Bitmap bitmap(width, height);
    // Each variant starts the noise from its own seed and (below) uses its own wave frequency, so
    // the four photographs differ and do not encode to the same JPEG.
    uint32_t noise = 777u + static_cast<uint32_t>(variant);
    std::vector<double> columnWave(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columnWave[x] = std::sin(x * (0.003 + 0.001 * variant));
    for (int y = 0; y < height; ++y) {
        const double rowWave = std::cos(y * 0.004) * 40;
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            noise = noise * 1664525u + 1013904223u;
            // The top four bits of the linear congruential state give 0 to 15, shifted to -8 to 7;
            // the product of the two waves adds up to plus or minus 40.
            const double n = static_cast<double>(noise >> 28) - 8 + columnWave[x] * rowWave;
            // Clamps to 0 to 255 before the conversion, so values past either end saturate instead
            // of wrapping.
            auto channel = [&](double v) {
                return static_cast<uint8_t>(std::fmin(255.0, std::fmax(0.0, v + n)));
            };
            p[0] = channel(50 + 30 * variant + 120.0 * y / height);
            p[1] = channel(90 + 80.0 * x / width);
            p[2] = channel(210 - 40 * variant - 150.0 * (x + y) / (width + height));
        }
    }
    return bitmap;
}

// Built once per process: four encodes, each written under ten names, e.g. variant 1 goes to
// photo01, photo05, and so on up to photo37, giving photo00 to photo39.
const std::string& PictureFolder() {
    static const std::string folder = [] {
        const std::string path = Scratch().Path() + "pictures/";
        CreateFolders(path);
        for (int v = 0; v < kVariants; ++v) {
            const std::vector<uint8_t> jpeg = EncodeJpeg(Photograph(4000, 3000, v), 90);
            for (int copy = v; copy < kPictures; copy += kVariants) {
                char name[32];
                std::snprintf(name, sizeof name, "photo%02d.jpg", copy);
                WriteWholeFileAtomically(path + name, jpeg.data(), jpeg.size());
            }
        }
        return path;
    }();
    return folder;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor time of this process: steadier than wall time on a busy machine.
double CpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// One run: the bare single-threaded decode of the forty files, then adding them to a new
// database with the given number of worker threads (1: the one-by-one loop).
void BM_AddFortyPictures(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    const std::string& folder = PictureFolder();
    std::vector<std::string> files;
    SearchPictureFiles(folder, files, false);
    // The untimed decode loop gives the single-threaded baseline that the add is compared with.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        double cpuStart = CpuSeconds();
        for (const std::string& file : files) {
            Bitmap bitmap;
            if (!LoadPicture(file, bitmap, kDefaultPictureCeiling))
                state.SkipWithError("a generated picture did not load");
            benchmark::DoNotOptimize(bitmap.Data());
        }
        const double decode = SecondsSince(start);
        const double decodeCpu = CpuSeconds() - cpuStart;

        const std::string db = Scratch().Path() + "Added";
        // Removing both files of the database makes every iteration add into a new, empty
        // database.
        RemoveFile(db + ".idx");
        RemoveFile(db + ".dat");
        start = std::chrono::steady_clock::now();
        cpuStart = CpuSeconds();
        // The session is made after the clocks start, so its setup counts toward the add's time.
        testing::TestSession session;
        const int64_t stored =
            AddPicturesToDatabase(
                session, folder, db,
                {.targetArea = kTarget, .minArea = kMinimum, .clock = TickCountMs, .threads = threads})
                .added;
        const double add = SecondsSince(start);
        const double addCpu = CpuSeconds() - cpuStart;
        if (stored != kPictures) state.SkipWithError("not every picture was stored");

        // With UseManualTime the reported time is the add alone, without the decode before it.
        state.SetIterationTime(add);
        state.counters["decode_s"] = decode;
        state.counters["add_s"] = add;
        // Target: at most 0.8 with as many threads as the machine has cores.
        state.counters["add_per_decode"] = add / decode;
        // Process CPU time sums every thread, so with 2 threads this compares total work rather
        // than waiting time.
        state.counters["add_per_decode_cpu"] = addCpu / decodeCpu;
    }
    state.counters["threads"] = threads;
}
BENCHMARK(BM_AddFortyPictures)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Writes the index for `name` once and returns the existing one later. With distinctNames false, j
// = i % 50,000, so records 123 and 50,123 both store the name "/home/user/Pictures/Holidays
// 0/IMG_123.JPG".
std::string IndexPath(const std::string& name, bool distinctNames) {
    const std::string db = Scratch().Path() + name;
    if (FileExists(db + ".idx")) return db;
    MemorySink bytes;
    bytes.bytes.reserve(kIndexHeaderSize + static_cast<std::size_t>(kRecords) * kIndexRecordSize);
    WriteIndexHeader(bytes);
    IndexRecord record;
    for (int i = 0; i < kRecords; ++i) {
        // Offsets step by the 20,000-byte size, so the records' data ranges lie end to end.
        record.DataOffset = static_cast<int64_t>(i) * 20000;
        record.DataSize = 20000;
        // The cast keeps i + k modulo 256, so the signatures repeat every 256 records.
        for (int k = 0; k < 48; ++k) record.SquareSignature[k] = static_cast<uint8_t>(i + k);
        const int j = distinctNames ? i : i % (kRecords / 2);
        record.FileName =
            "/home/user/Pictures/Holidays " + std::to_string(j / 500) + "/IMG_" + std::to_string(j) + ".JPG";
        record.Source = "Holiday at sea, picture " + std::to_string(i);
        const std::vector<uint8_t> encoded = EncodeIndexRecord(record);
        bytes.Write(encoded.data(), encoded.size());
    }
    WriteWholeFileAtomically(db + ".idx", bytes.bytes.data(), bytes.bytes.size());
    // A one-byte data file is written so that both files of the database exist.
    WriteWholeFileAtomically(db + ".dat", "d", 1);
    return db;
}

void BM_LoadIndex100k(benchmark::State& state) {
    const std::string db = IndexPath("Loaded", true);
    testing::TestSession session;
    for (auto _ : state) {
        LoadDataBase(session, db);
        // Touching the first tile keeps the load from being optimised away; the session is reused
        // by all five loads.
        benchmark::DoNotOptimize(session.tiles[0].get());
    }
    state.counters["tiles"] = static_cast<double>(session.tiles.size());  // target: under 300 ms
}
BENCHMARK(BM_LoadIndex100k)->Iterations(5)->Unit(benchmark::kMillisecond);

// Every stored name is there twice; half the found paths match one of them (paths compare
// byte for byte), the other half are new.
void BM_Sync100kAgainst100k(benchmark::State& state) {
    const std::string db = IndexPath("Synced", false);
    std::vector<std::string> found;
    found.reserve(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        // The first 50,000 paths use the stored folder names: i = 123 gives "Holidays
        // 0/IMG_123.JPG", stored twice; from i = 50,000 on they lie under "New " and match
        // nothing.
        const bool stored = i < kRecords / 2;
        found.push_back("/home/user/Pictures/" + std::string(stored ? "Holidays " : "New ") +
                        std::to_string(i / 500) + "/IMG_" + std::to_string(i) + ".JPG");
    }
    std::size_t kept = 0;
    testing::TestSession session;
    for (auto _ : state) {
        // A fresh copy each iteration, since SyncDataBase changes the list it is given; every sync
        // starts from all 100,000 paths.
        std::vector<std::string> list = found;
        SyncDataBase(session, db, list);
        kept = list.size();
    }
    // The count from the last iteration only.
    state.counters["kept"] = static_cast<double>(kept);  // target: under 1 s
}
BENCHMARK(BM_Sync100kAgainst100k)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pixadra
