// Mosaics in every format. A render of 10,000 tiles to BMP (also with the likeness figures
// measured), PNG, TIFF and JPEG (the time of each against the BMP's), and the 1.6-gigapixel mosaic
// (51,200 x 31,800 pixels, 4.9 GB of pixels) composed band by band into a TIFF and into the
// zoomable mosaic, against the largest BMP a BMP file can hold at that width (51,200 x 27,900,
// just under 4 GiB). Each reports its file size and the process's peak resident memory during the
// benchmark. The gigapixel ones need about 8 GB of free disk in the temporary folder and minutes:
// run them alone with --benchmark_filter=Gigapixel.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RenderData.h"
#include "engine/render/BandComposition.h"
#include "engine/render/RenderJob.h"
#include "imaging/MosaicFiles.h"
#include "imaging/MosaicFormat.h"
#include "imaging/deepzoom/DeepZoomStaging.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

// The parts of a mosaic file: itself, and for a zoomable mosaic NAME.dzi also NAME.html and the
// folder NAME_files of its tiles.
std::vector<std::string> OutputParts(const std::string& output) {
    const std::string page = DeepZoomPagePath(output);
    if (page.empty()) return {output};
    return {output, page, output.substr(0, output.size() - 4) + "_files"};
}

int64_t OutputBytes(const std::string& output) {
    int64_t bytes = 0;
    for (const std::string& part : OutputParts(output)) {
        std::error_code error;
        if (std::filesystem::is_directory(part, error)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(part, error))
                if (entry.is_regular_file(error)) bytes += static_cast<int64_t>(entry.file_size(error));
        } else {
            bytes += FileSize(part);
        }
    }
    return bytes;
}

void RemoveOutput(const std::string& output) {
    for (const std::string& part : OutputParts(output)) {
        std::error_code error;
        std::filesystem::remove_all(part, error);
    }
}

// `measure`: with the likeness figures, as the wizard asks for them (its last page shows them).
void BM_RenderTenThousandTiles(benchmark::State& state, const char* extension, bool measure = false) {
    RenderData& data = Rendering();
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    const std::string output = data.folder + "formats." + extension;
    ResetPeakMemory();
    for (auto _ : state) {
        RenderRequest request;
        request.inputPath = data.input;
        request.outputPath = output;
        request.databaseFolder = data.folder;
        request.databaseNames = {"bench"};
        request.tileCount = 10000;
        request.tileWidth = 28;
        request.tileHeight = 21;
        request.useLimit = 5;
        request.shape = TileShape::Landscape;
        request.seed = 11;
        request.measureLikeness = measure;
        if (RenderMosaic(session, request, nullptr).outcome != RenderOutcome::Previewed)
            state.SkipWithError("render not done");
    }
    state.counters["fileMB"] = static_cast<double>(OutputBytes(output)) / kMegabyte;
    state.counters["peakMB"] = static_cast<double>(PeakMemoryBytes()) / kMegabyte;
    RemoveOutput(output);
}
BENCHMARK_CAPTURE(BM_RenderTenThousandTiles, bmp, "bmp")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderTenThousandTiles, bmp_likeness, "bmp", true)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderTenThousandTiles, png, "png")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderTenThousandTiles, tiff, "tif")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_RenderTenThousandTiles, jpeg, "jpg")
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// 256 columns of tiles 200 x 150 pixels, `rows` rows, every one of the 2,500 tiles used about
// 22 times: composition and the file, as the render job does them after matching.
void BM_Gigapixel(benchmark::State& state, const char* extension, int rows) {
    constexpr int kColumns = 256;
    constexpr int64_t kTileArea = 200 * 150;
    RenderData& data = Rendering();
    testing::TestSession session;
    const CellGrid grid = PrepareComposition(session, kColumns, rows, kDatabaseTiles);
    const std::string output = data.folder + "gigapixel." + extension;
    const int64_t width = int64_t{kColumns} * 200, height = int64_t{rows} * 150;
    const MosaicFormat format = MosaicFormatOf(output);
    ResetPeakMemory();
    BandStatistics statistics;
    for (auto _ : state) {
        auto writer = OpenMosaicFile(format, output, width, height, {});
        statistics =
            ComposeMosaicInBands(session, grid, kTileArea, TileShape::Landscape, data.folder, {writer.get()});
        writer->Publish();
    }
    state.counters["megapixels"] = static_cast<double>(width * height) / 1e6;
    state.counters["fileMB"] = static_cast<double>(OutputBytes(output)) / kMegabyte;
    state.counters["peakMB"] = static_cast<double>(PeakMemoryBytes()) / kMegabyte;
    state.counters["checkMB"] = static_cast<double>(BandRenderMemory(width, height, 150, format)) / kMegabyte;
    state.counters["decodedTiles"] = static_cast<double>(statistics.decodedTiles);
    state.counters["cacheMB"] = static_cast<double>(statistics.peakCacheBytes) / kMegabyte;
    RemoveOutput(output);
}
BENCHMARK_CAPTURE(BM_Gigapixel, tiff_51200x31800, "tif", 212)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Gigapixel, dzi_51200x31800, "dzi", 212)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Gigapixel, bmp_51200x27900, "bmp", 186)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
}  // namespace pixadra
