/*
 * Builds the shared data of the mosaic benchmarks once per process. NaturalPicture makes seeded
 * synthetic pictures; Rendering adds 2,500 of them to the database "bench" and writes a 4000 x
 * 3000 input JPEG into its scratch folder; PrepareComposition loads that database and fills a cell
 * grid from it. The peak-memory helpers reset and read the process's resident high-water mark
 * through /proc.
 */
#include "RenderData.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <vector>

#include "engine/adding/AddPictures.h"
#include "engine/database/IndexLoading.h"
#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/JpegEncoder.h"
#include "support/AtomicFileWriter.h"

namespace pixadra {

Bitmap NaturalPicture(int width, int height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bitmap picture(width, height);
    int base[3], across[3], down[3];
    for (int ch = 0; ch < 3; ++ch) {
        // Base lies in 28..227 and each gradient in -60..60, so sums can leave 0..255; the clamp
        // below keeps each byte in range.
        base[ch] = static_cast<int>(rng() % 200) + 28;
        across[ch] = static_cast<int>(rng() % 121) - 60;
        down[ch] = static_cast<int>(rng() % 121) - 60;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* p = picture.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Diagonal bands adding 0, 6 or 12.
            const int texture = ((x / 7 + y / 5) % 3) * 6;
            for (int ch = 0; ch < 3; ++ch) {
                const int v = base[ch] + across[ch] * x / width + down[ch] * y / height + texture +
                              static_cast<int>(rng() % 13) - 6;
                // Channel 0 goes to the last byte of each pixel.
                p[2 - ch] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    }
    return picture;
}

RenderData& Rendering() {
    static RenderData data;
    // The lambda runs on the first call only; later calls return the data already made.
    static const bool made = [] {
        RenderData& d = data;
        testing::TestSession session;
        for (int i = 0; i < kDatabaseTiles; ++i) {
            Bitmap picture = NaturalPicture(346, 259, static_cast<uint32_t>(i + 1));
            // Tile i uses seed i + 1, so every run builds the same database.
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

CellGrid PrepareComposition(Session& session, int columns, int rows, int distinctTiles) {
    RenderData& data = Rendering();
    LoadDataBase(session, data.folder + "bench");
    std::vector<int> uses;
    // Equal counts only when distinctTiles divides columns x rows: 100 cells over 30 tiles use
    // tiles 0..9 four times and the rest three.
    for (int i = 0; i < columns * rows; ++i) uses.push_back(i % distinctTiles);
    std::shuffle(uses.begin(), uses.end(), std::mt19937(3));
    CellGrid grid(static_cast<std::size_t>(columns), std::vector<TTile>(static_cast<std::size_t>(rows)));
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r) {
            // `uses` is read column by column, at c * rows + r.
            const TDataBaseTile& tile = *session.tiles[static_cast<std::size_t>(uses[c * rows + r])];
            TTile& cell = grid[c][r];
            cell.Found = true;
            cell.DataBaseName = tile.DataBaseName;
            cell.DataOffset = tile.DataOffset;
            cell.DataSize = tile.DataSize;
        }
    return grid;
}

void ResetPeakMemory() {
    // On Linux, writing 5 here resets VmHWM to the current resident size.
    std::ofstream("/proc/self/clear_refs") << "5";
}

int64_t PeakMemoryBytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            int64_t kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
        status.ignore(1 << 20, '\n');
    }
    // Without a VmHWM line the result is 0.
    return 0;
}

}  // namespace pixadra
