#include "engine/database/DatabaseResolution.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/database/DataFile.h"
#include "engine/database/IndexFormat.h"
#include "imaging/PictureLoader.h"
#include "support/File.h"

namespace pixadra {
namespace {

// Enough tiles to meet a picture of the common shapes, few enough to read at once.
constexpr int kTilesLookedAt = 16;
constexpr int kLowestResolution = 50;
constexpr int kHighestResolution = 1000;

}  // namespace

std::optional<int> DatabaseResolution(const std::string& databasePath) {
    const File index = File::OpenForReading(databasePath + ".idx");
    const int64_t records =
        std::min<int64_t>((index.Size() - kIndexHeaderSize) / kIndexRecordSize, kTilesLookedAt);
    int64_t largest = 0;
    for (int64_t i = 0; i < records; ++i) {
        std::vector<uint8_t> bytes(kIndexRecordSize);
        index.ReadAt(kIndexHeaderSize + i * kIndexRecordSize, bytes.data(), bytes.size());
        const IndexRecord record = DecodeIndexRecord(bytes.data());
        const std::vector<uint8_t> jpeg = ReadTileJpeg(databasePath, static_cast<int32_t>(record.DataOffset),
                                                       static_cast<int32_t>(record.DataSize));
        int width = 0, height = 0;
        ReadJpegSize(jpeg.data(), jpeg.size(), width, height, databasePath + ".dat");
        largest = std::max(largest, int64_t{width} * height);
    }
    if (largest == 0) return std::nullopt;
    // The sides are rounded down, so the square root of the pixels lies just below s.
    const auto side = static_cast<int>(std::ceil(std::sqrt(static_cast<long double>(largest))));
    return std::clamp(side, kLowestResolution, kHighestResolution);
}

}  // namespace pixadra
