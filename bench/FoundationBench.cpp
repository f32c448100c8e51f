// The foundation's hot paths on a photograph-sized picture: JPEG decoding as the yardstick,
// shrinking to a database resolution, the analysis into cells, cutting a tile to its shape,
// and writing a large mosaic to disk.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Scratch.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/render/BigBmp.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/AtomicFileWriter.h"
#include "support/FileSystem.h"
namespace pixadra {
namespace {

// Smooth colour gradients and soft waves with some noise, so that the JPEG has the size and
// the decoding work of a photograph rather than of a flat test pattern.
Bitmap NaturalPicture(int width, int height) {
    // Each channel starts from its own linear gradient, and the wave and noise are added on top.
    Bitmap bitmap(width, height);
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // A linear congruential step with a fixed seed, so every run builds the identical
            // picture.
            noise = noise * 1664525u + 1013904223u;
            // The top four bits give 0..15; minus 8 gives noise of -8..7, e.g. 15 gives +7.
            const int n = static_cast<int>(noise >> 28) - 8;
            // The wave is at most ±40 and is added equally to all three channels.
            const double wave = 40 * std::sin(x * 0.004 + std::cos(y * 0.003) * 3) * std::cos(y * 0.005);
            auto channel = [&](double v) {
                // Clamping before the cast keeps sums such as 200 + 40 + 7 = 247 or 60 - 40 - 8 =
                // 12 in 0..255 without wrapping.
                return static_cast<uint8_t>(std::clamp(v + wave + n, 0.0, 255.0));
            };
            // The first channel runs from 60 at the top to 180 at the bottom, the second from 90
            // to 170 across, and the third falls from 200 toward 50 at the bottom right.
            p[0] = channel(60 + 120.0 * y / height);
            p[1] = channel(90 + 80.0 * x / width);
            p[2] = channel(200 - 150.0 * (x + y) / (width + height));
        }
    }
    return bitmap;
}

const std::vector<uint8_t>& PhotoJpeg() {
    // The function-local static encodes the picture only on first use, and every benchmark shares
    // it.
    static const std::vector<uint8_t> jpeg = EncodeJpeg(NaturalPicture(4000, 3000), 90);
    return jpeg;
}

const Bitmap& Photo() {
    // Decoded once from that same JPEG, so the other benchmarks start from decoded pixels,
    // artefacts included, outside their timing.
    static const Bitmap photo =
        DecodeJpeg(PhotoJpeg().data(), PhotoJpeg().size(), "photo.jpg", kDefaultPictureCeiling);
    return photo;
}

void BM_DecodeJpeg4000x3000(benchmark::State& state) {
    const std::vector<uint8_t>& jpeg = PhotoJpeg();
    for (auto _ : state) {
        Bitmap bitmap = DecodeJpeg(jpeg.data(), jpeg.size(), "photo.jpg", kDefaultPictureCeiling);
        benchmark::DoNotOptimize(bitmap.Data());
    }
    // The compressed size is reported so the decode time can be set against the input size.
    state.counters["jpeg_bytes"] = static_cast<double>(jpeg.size());
}
BENCHMARK(BM_DecodeJpeg4000x3000)->Unit(benchmark::kMillisecond);

void BM_ReduceToArea300x300(benchmark::State& state) {
    const Bitmap& photo = Photo();
    for (auto _ : state) {
        // ReduceToArea works on the bitmap it is given, so each iteration gets a fresh full-size
        // copy; the copy itself is kept out of the timing.
        state.PauseTiming();
        Bitmap bitmap = photo;
        state.ResumeTiming();
        ReduceToArea(bitmap, 300 * 300, 150 * 150);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_ReduceToArea300x300)->Unit(benchmark::kMillisecond);

void BM_AnalysePicture10000Tiles(benchmark::State& state) {
    const Bitmap& photo = Photo();
    // One session serves all iterations.
    testing::TestSession session;
    for (auto _ : state) {
        const CellGrid grid = AnalysePicture(session, photo, 10000, TileShape::Landscape);
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_AnalysePicture10000Tiles)->Unit(benchmark::kMillisecond);

void BM_CropToShapeTile28x21(benchmark::State& state) {
    Bitmap tile;
    // The tile is resampled once before the loop, so only the crop is timed.
    BoxResample(Photo(), tile, 346, 259);
    for (auto _ : state) {
        state.PauseTiming();
        // The crop works on the bitmap it is given, so each iteration starts from an untouched
        // copy made outside the timing.
        Bitmap bitmap = tile;
        state.ResumeTiming();
        CropToShape(bitmap, TileShape::Landscape, 28 * 21, 0, true);
        benchmark::DoNotOptimize(bitmap.Data());
    }
}
BENCHMARK(BM_CropToShapeTile28x21)->Unit(benchmark::kMicrosecond);

constexpr int32_t kMosaicWidth = 8000;
constexpr int32_t kMosaicHeight = 6000;

void BM_BigBmpSave8000x6000(benchmark::State& state) {
    // The mosaic is filled before timing begins; each iteration only saves it.
    TBigBmp mosaic(kMosaicWidth, kMosaicHeight);
    for (int32_t y = 0; y < kMosaicHeight; ++y) {
        uint32_t* row = mosaic.RowPointer(y);
        for (int32_t x = 0; x < kMosaicWidth; ++x)
            row[x] = static_cast<uint32_t>(x * 2654435761u ^ y * 40503u);
    }
    const testing::TempFolder folder;
    const std::string path = folder.File("mosaic.bmp");
    // Rows at BytesPerLine width plus 54 bytes, the same count the raw-write yardstick below
    // writes.
    const int64_t fileBytes = int64_t{TBigBmp::BytesPerLine(kMosaicWidth)} * kMosaicHeight + 54;
    // Each iteration overwrites the same file.
    for (auto _ : state) mosaic.SaveToFile(path);
    state.SetBytesProcessed(state.iterations() * fileBytes);
    RemoveFile(path);
}
// Real time is used because the save waits on the disk, and the iterations are fixed at five to
// bound the run.
BENCHMARK(BM_BigBmpSave8000x6000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The yardstick for the save: the same bytes, rows and file handling without the conversion.
void BM_RawFileWrite8000x6000(benchmark::State& state) {
    const std::size_t rowBytes = static_cast<std::size_t>(TBigBmp::BytesPerLine(kMosaicWidth));
    // One filled row is reused for the 54-byte head and for every line.
    std::vector<uint8_t> row(rowBytes, 0x5A);
    const testing::TempFolder folder;
    const std::string path = folder.File("raw.bin");
    for (auto _ : state) {
        // Each iteration opens, writes and commits its own writer, matching the save's file
        // handling.
        AtomicFileWriter writer(path);
        writer.Write(row.data(), 54);
        for (int32_t y = 0; y < kMosaicHeight; ++y) writer.Write(row.data(), rowBytes);
        writer.Commit();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(rowBytes * kMosaicHeight + 54));
    RemoveFile(path);
}
BENCHMARK(BM_RawFileWrite8000x6000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace pixadra
