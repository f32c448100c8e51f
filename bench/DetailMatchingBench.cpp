// The detail matching against today's on the test-data photographs. Each photograph, enlarged
// to 2,400 pixels on its long side, is the picture of 10,000 cells of square tiles; one database
// of 2,000 windows cut from all of them (stored as adding stores pictures) gives the tiles.
//
// BM_DetailWeightOnPhotographs chooses the detail's weight: for a range of weights, the PSNR of
// every photograph's mosaic at a minimum distance of 5 without a use limit, at two tile sizes,
// against today's matching ("gain_w<weight>": the mean gain in dB; the table on standard error
// gives every photograph's). BM_DetailMatchingOnPhotographs gives the figures at the chosen
// weight, at a minimum distance of 5 without a use limit (argument 0) and at a use limit of 5
// (argument 1): the PSNR over the part of the picture the grid covers, the mean CIEDE2000
// between each cell's mean colour in the picture and in the mosaic, and the render's time.
#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Photographs.h"
#include "common/Scratch.h"
#include "engine/adding/AddPictures.h"
#include "engine/matching/TileGrid.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/RenderJob.h"
#include "engine/session/Session.h"
#include "engine/tilecache/MemoryTileCache.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/RowConsumer.h"
#include "imaging/TileShape.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"

namespace pixadra {
namespace {

constexpr int kCells = 10000;
constexpr int kLongSide = 2400;

class AnswerYes : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest&) override { return ModalResult::Yes; }
    void PresentPlain(const std::string&) override {}
};

struct Photos {
    testing::TempFolder scratch;
    std::vector<std::string> inputs;  // the enlarged photographs, as JPEG files
    std::vector<Bitmap> pictures;     // the same, as the render reads them
    bool present = false;
};

Photos& Data() {
    static Photos data;
    static const bool made = [] {
        const std::vector<Bitmap> photos = LoadPhotographs();
        if (photos.empty()) return false;
        testing::TestSession session;
        std::mt19937 rng(4);
        for (int i = 0; i < 2000; ++i) {
            Bitmap window = RandomWindow(photos, rng);
            AddPicture(session, window, data.scratch.File("windows/w" + std::to_string(i) + ".jpg"),
                       data.scratch.File("photos"), 90000, false, nullptr, 0);
        }
        for (std::size_t p = 0; p < photos.size(); ++p) {
            const Bitmap& photo = photos[p];
            const double scale = static_cast<double>(kLongSide) / std::max(photo.Width(), photo.Height());
            Bitmap enlarged;
            BoxResample(photo, enlarged, static_cast<int>(photo.Width() * scale),
                        static_cast<int>(photo.Height() * scale));
            const std::vector<uint8_t> jpeg = EncodeJpeg(enlarged, 95);
            data.inputs.push_back(data.scratch.File("photo" + std::to_string(p) + ".jpg"));
            WriteWholeFileAtomically(data.inputs.back(), jpeg.data(), jpeg.size());
            Bitmap read;
            LoadPicture(data.inputs.back(), read, kDefaultPictureCeiling);
            data.pictures.push_back(std::move(read));
        }
        return true;
    }();
    data.present = made;
    return data;
}

// The mean colour of every tile of the mosaic, from its rows as they are composed.
class CellMeans : public RowConsumer {
  public:
    CellMeans(int columns, int rows, TilePixels tile)
        : columns_(columns), tile_(tile), sums_(static_cast<std::size_t>(columns) * rows * 3, 0) {}
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override {
        for (int i = 0; i < count; ++i, ++row_) {
            const uint8_t* p = rows + static_cast<std::size_t>(i) * stride;
            const auto cellRow = static_cast<std::size_t>(row_ / tile_.height);
            for (int x = 0; x < columns_ * tile_.width; ++x)
                for (std::size_t ch = 0; ch < 3; ++ch)
                    sums_[(cellRow * columns_ + static_cast<std::size_t>(x / tile_.width)) * 3 + ch] +=
                        p[x * 3 + static_cast<int>(ch)];
        }
    }
    // Blue, green, red of cell (column, row), 0 to 1.
    std::array<double, 3> Mean(int column, int row) const {
        const double pixels = static_cast<double>(tile_.width) * tile_.height * 255.0;
        const std::size_t at = (static_cast<std::size_t>(row) * columns_ + column) * 3;
        return {sums_[at] / pixels, sums_[at + 1] / pixels, sums_[at + 2] / pixels};
    }

  private:
    int columns_;
    TilePixels tile_;
    std::vector<double> sums_;
    int row_ = 0;
};

// CIEDE2000 of two blue, green, red colours (0 to 1) by Little CMS, through sRGB and Lab (D50).
class ColorDifference {
  public:
    ColorDifference() {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
        transform_ =
            cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
        cmsCloseProfile(srgb);
        cmsCloseProfile(lab);
    }
    ~ColorDifference() { cmsDeleteTransform(transform_); }
    ColorDifference(const ColorDifference&) = delete;
    ColorDifference& operator=(const ColorDifference&) = delete;
    double operator()(const std::array<double, 3>& a, const std::array<double, 3>& b) const {
        const double rgb[6] = {a[2], a[1], a[0], b[2], b[1], b[0]};
        cmsCIELab lab[2];
        cmsDoTransform(transform_, rgb, lab, 2);
        return cmsCIE2000DeltaE(&lab[0], &lab[1], 1, 1, 1);
    }

  private:
    cmsHTRANSFORM transform_;
};

struct Outcome {
    double psnr = 0, ciede = 0, seconds = 0;
};

// One render of photograph `p` by `match`; the cache of scaled tiles spares the decoding.
Outcome Render(Photos& data, std::size_t p, int tileWidth, TileMatch match, double weight, int32_t useLimit,
               int32_t minDistance, TileCacheStore& cache, bool measureColors) {
    testing::TestSession session;
    AnswerYes yes;
    session.messages.presenter = &yes;
    const Bitmap& picture = data.pictures[p];
    const GridSize grid = CalcTileGrid(picture.Width(), picture.Height(), kCells, TileShape::Square);
    const TilePixels tile = MosaicTileSize(int64_t{tileWidth} * tileWidth, TileShape::Square);
    CellMeans means(grid.Columns, grid.Rows, tile);
    RenderRequest request;
    request.inputPath = data.inputs[p];
    request.outputPath = data.scratch.File("mosaic.bmp");
    request.databaseFolder = data.scratch.Path();
    request.databaseNames = {"photos"};
    request.tileCount = kCells;
    request.tileWidth = tile.width;
    request.tileHeight = tile.height;
    request.shape = TileShape::Square;
    request.useLimit = useLimit;
    request.minDistance = minDistance;
    request.seed = 5;
    request.match = match;
    request.detailWeight = weight;
    request.measureLikeness = true;
    request.bands.tileStore = &cache;
    if (measureColors) request.rowConsumers = {&means};
    const auto start = std::chrono::steady_clock::now();
    const RenderResult result = RenderMosaic(session, request, nullptr);
    Outcome outcome;
    outcome.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.psnr = result.likeness ? result.likeness->psnr : 0.0;
    if (!measureColors) return outcome;
    static const ColorDifference difference;
    const int cellWidth = picture.Width() / grid.Columns, cellHeight = picture.Height() / grid.Rows;
    double sum = 0;
    for (int r = 0; r < grid.Rows; ++r)
        for (int c = 0; c < grid.Columns; ++c) {
            std::array<double, 3> inPicture{};
            for (int y = r * cellHeight; y < (r + 1) * cellHeight; ++y)
                for (int x = c * cellWidth; x < (c + 1) * cellWidth; ++x)
                    for (int ch = 0; ch < 3; ++ch)
                        inPicture[static_cast<std::size_t>(ch)] += picture.Row(y)[x * 3 + ch];
            for (double& v : inPicture) v /= static_cast<double>(cellWidth) * cellHeight * 255.0;
            sum += difference(inPicture, means.Mean(c, r));
        }
    outcome.ciede = sum / (static_cast<double>(grid.Columns) * grid.Rows);
    return outcome;
}

constexpr int32_t kNoUseLimit = 1000000;

// Argument: the tile width.
void BM_DetailWeightOnPhotographs(benchmark::State& state) {
    Photos& data = Data();
    if (!PhotographsPresent(state, data.present)) return;
    const int tileWidth = static_cast<int>(state.range(0));
    const double weights[] = {0, 4, 8, 12, 16, 24, 32, 64};
    MemoryTileCache cache(int64_t{2} << 30);
    for (auto _ : state) {
        std::vector<double> today;
        for (std::size_t p = 0; p < data.inputs.size(); ++p)
            today.push_back(
                Render(data, p, tileWidth, TileMatch::Signature, 0, kNoUseLimit, 5, cache, false).psnr);
        for (double weight : weights) {
            double gain = 0;
            std::string row;
            for (std::size_t p = 0; p < data.inputs.size(); ++p) {
                const double g =
                    Render(data, p, tileWidth, TileMatch::Detail, weight, kNoUseLimit, 5, cache, false).psnr -
                    today[p];
                gain += g;
                char cell[16];
                std::snprintf(cell, sizeof cell, " %+.2f", g);
                row += cell;
            }
            std::fprintf(stderr, "tile %d weight %g: gain (dB) per photograph%s\n", tileWidth, weight,
                         row.c_str());
            state.counters["gain_w" + std::to_string(static_cast<int>(weight))] =
                gain / static_cast<double>(data.inputs.size());
        }
    }
}
BENCHMARK(BM_DetailWeightOnPhotographs)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kSecond);

// Argument: 0 for a minimum distance of 5 without a use limit, 1 for a use limit of 5.
void BM_DetailMatchingOnPhotographs(benchmark::State& state) {
    Photos& data = Data();
    if (!PhotographsPresent(state, data.present)) return;
    const bool limited = state.range(0) == 1;
    const int32_t useLimit = limited ? 5 : kNoUseLimit;
    const int32_t minDistance = limited ? 0 : 5;
    MemoryTileCache cache(int64_t{2} << 30);
    for (auto _ : state) {
        double leastGain = 1e9, gain = 0, ciedeToday = 0, ciedeDetail = 0, secondsToday = 0,
               secondsDetail = 0;
        for (std::size_t p = 0; p < data.inputs.size(); ++p) {
            // Once untimed each, so that both timed renders find every scaled tile cached and the
            // detail file written.
            Render(data, p, 32, TileMatch::Detail, kDetailWeight, useLimit, minDistance, cache, false);
            const Outcome today =
                Render(data, p, 32, TileMatch::Signature, 0, useLimit, minDistance, cache, true);
            const Outcome detail =
                Render(data, p, 32, TileMatch::Detail, kDetailWeight, useLimit, minDistance, cache, true);
            std::fprintf(
                stderr,
                "%s photograph %zu: PSNR %.2f -> %.2f dB, mean CIEDE2000 %.2f -> %.2f, %.2f -> %.2f s\n",
                limited ? "use limit 5" : "min distance 5", p, today.psnr, detail.psnr, today.ciede,
                detail.ciede, today.seconds, detail.seconds);
            leastGain = std::min(leastGain, detail.psnr - today.psnr);
            gain += detail.psnr - today.psnr;
            ciedeToday += today.ciede;
            ciedeDetail += detail.ciede;
            secondsToday += today.seconds;
            secondsDetail += detail.seconds;
        }
        state.counters["least_gain_db"] = leastGain;
        state.counters["mean_gain_db"] = gain / static_cast<double>(data.inputs.size());
        state.counters["ciede_today"] = ciedeToday / static_cast<double>(data.inputs.size());
        state.counters["ciede_detail"] = ciedeDetail / static_cast<double>(data.inputs.size());
        state.counters["time_ratio"] = secondsDetail / secondsToday;
    }
}
BENCHMARK(BM_DetailMatchingOnPhotographs)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace pixadra
