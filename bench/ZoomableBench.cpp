// The zoomable mosaic of a large picture given as rows: a 20,000 x 12,000 picture (240
// megapixels, 720 MB as 24-bit pixels) written as a Deep Zoom pyramid with its page, then its
// full-size rows read back. Reports the peak resident memory of the writing, the rows the writer
// held, the files' size and the time to read the rows back.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/Scratch.h"
#include "imaging/deepzoom/DeepZoomReader.h"
#include "imaging/deepzoom/DeepZoomWriter.h"

namespace pixadra {
namespace {

constexpr int kWidth = 20000, kHeight = 12000;
constexpr int kBandRows = 64;
constexpr int kSourceRows = 509;  // a prime, so the bands do not repeat with the tile rows

// Rows of a mosaic-like picture: 40-pixel cells of their own colour and gradient, with pixel
// noise, so JPEG has work to do.
std::vector<uint8_t> MosaicRows() {
    std::mt19937 rng(20);
    std::vector<uint8_t> rows(std::size_t{3} * kWidth * kSourceRows);
    std::vector<int> cellColour(3 * (kWidth / 40 + 1) * (kSourceRows / 40 + 1));
    for (int& c : cellColour) c = static_cast<int>(rng() % 200) + 20;
    for (int y = 0; y < kSourceRows; ++y) {
        uint8_t* p = rows.data() + std::size_t{3} * kWidth * y;
        for (int x = 0; x < kWidth; ++x, p += 3) {
            const int cell = 3 * ((y / 40) * (kWidth / 40 + 1) + x / 40);
            for (int ch = 0; ch < 3; ++ch) {
                const int v = cellColour[cell + ch] + (x % 40) - (y % 40) + static_cast<int>(rng() % 9) - 4;
                p[ch] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return rows;
}

// VmHWM of this process in bytes, since the last ResetPeakMemory().
double PeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double FolderBytes(const std::string& folder) {
    double bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += static_cast<double>(entry.file_size());
    }
    return bytes;
}

void BM_ZoomableMosaic20000x12000(benchmark::State& state) {
    const std::vector<uint8_t> source = MosaicRows();
    const std::size_t stride = std::size_t{3} * kWidth;
    testing::TempFolder scratch;
    const std::string target = scratch.File("mosaic.dzi");
    double peak = 0, held = 0, readSeconds = 0;
    for (auto _ : state) {
        ResetPeakMemory();
        DeepZoomWriter writer(target, kWidth, kHeight);
        for (int y = 0; y < kHeight;) {
            const int first = y % kSourceRows;
            const int count = std::min({kBandRows, kHeight - y, kSourceRows - first});
            writer.AddRows(source.data() + stride * static_cast<std::size_t>(first), stride, count);
            y += count;
            held = std::max(held, static_cast<double>(writer.BufferedBytes()));
        }
        writer.Publish();
        peak = PeakResidentBytes();

        state.PauseTiming();
        const auto start = std::chrono::steady_clock::now();
        DeepZoomReader reader(target);
        std::vector<uint8_t> band(stride * kBandRows);
        for (int y = 0; y < kHeight; y += kBandRows)
            reader.ReadRows(band.data(), stride, std::min(kBandRows, kHeight - y));
        readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.ResumeTiming();
    }
    state.counters["megapixels"] = kWidth / 1e6 * kHeight;
    state.counters["peak_RSS_MB"] = peak / 1e6;
    state.counters["source_rows_MB"] = static_cast<double>(source.size()) / 1e6;
    state.counters["writer_rows_MB"] = held / 1e6;
    state.counters["files_MB"] = FolderBytes(scratch.Path()) / 1e6;
    state.counters["tiles"] = static_cast<double>(DeepZoomLayout(kWidth, kHeight, 254, 1).TileCount());
    state.counters["read_back_s"] = readSeconds;
}
BENCHMARK(BM_ZoomableMosaic20000x12000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pixadra
