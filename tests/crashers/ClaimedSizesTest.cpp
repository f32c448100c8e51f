// Files whose few bytes claim a huge size that a reader would allocate before it looks further:
// a zoomable mosaic's description and tiles, and a tile cache's pack. Each must be refused (or
// passed over) quickly and without a large allocation. The large ones are sparse files: they
// take a few kilobytes of disk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "engine/tilecache/DiskTileCache.h"
#include "imaging/MosaicFiles.h"
#include "imaging/PictureCeiling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr std::size_t kSmallAllocation = std::size_t{64} << 20;

// Runs `read` and checks it took under two seconds and no allocation of 64 MiB or more.
void QuickAndSmall(const std::function<void()>& read) {
    const auto start = std::chrono::steady_clock::now();
    testing::LargestAllocation largest;
    read();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 2.0);
    EXPECT_LT(largest.Bytes(), kSmallAllocation);
}

// Makes `path` `size` bytes long without writing them, then writes `tail` at its end.
void SparseFile(const std::string& path, int64_t size, const std::string& head,
                const std::vector<uint8_t>& tail) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<off_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
}

std::string Description(int width, int height, int tileSize) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Image xmlns=\"http://schemas.microsoft.com/deepzoom/2008\" Format=\"jpg\" Overlap=\"1\" "
           "TileSize=\"" +
           std::to_string(tileSize) + "\">\n  <Size Width=\"" + std::to_string(width) + "\" Height=\"" +
           std::to_string(height) + "\"/>\n</Image>\n";
}

struct ZoomableCase {
    const char* name;
    std::function<void(const testing::TempFolder& folder)> make;  // makes m.dzi and m_files/
};

std::string ZoomableCaseName(const ::testing::TestParamInfo<ZoomableCase>& param) {
    return param.param.name;
}

class HostileZoomable : public ::testing::TestWithParam<ZoomableCase> {};

TEST_P(HostileZoomable, IsRefusedQuicklyWithoutALargeAllocation) {
    testing::TempFolder folder;
    GetParam().make(folder);
    QuickAndSmall([&] {
        EXPECT_THROW(
            {
                const auto reader = OpenMosaicFileReader(folder.File("m.dzi"), kDefaultPictureCeiling);
                std::vector<uint8_t> row(static_cast<std::size_t>(reader->Width()) * 3);
                for (int y = 0; y < reader->Height(); ++y) reader->ReadRows(row.data(), row.size(), 1);
            },
            PixadraError);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Made, HostileZoomable,
    ::testing::Values(
        // A row of tiles of the full width is held while it is read: 2 GiB here.
        ZoomableCase{"TileRowOfTwoGibibytes",
                     [](const testing::TempFolder& folder) {
                         testing::WriteFile(folder.File("m.dzi"), Description(699000, 1024, 1024));
                     }},
        // A sound description followed by 2 GiB that are not on the disk.
        ZoomableCase{"SparseDescriptionOfTwoGibibytes",
                     [](const testing::TempFolder& folder) {
                         SparseFile(folder.File("m.dzi"), int64_t{2} << 30, Description(16, 16, 256), {'\n'});
                     }},
        // A tile of 3 GiB, sparse but for its first bytes, where 16 x 16 pixels belong.
        ZoomableCase{"SparseTileOfThreeGibibytes",
                     [](const testing::TempFolder& folder) {
                         testing::WriteFile(folder.File("m.dzi"), Description(16, 16, 256));
                         std::filesystem::create_directories(folder.File("m_files/4"));
                         const std::vector<uint8_t> jpeg =
                             testing::EncodeJpegCoded(testing::Gradient(16, 16), false, false);
                         SparseFile(folder.File("m_files/4/0_0.jpg"), int64_t{3} << 30,
                                    std::string(jpeg.begin(), jpeg.end()), {0xFF, 0xD9});
                     }}),
    ZoomableCaseName);

// A pack of the tile cache is found by its name; its footer says how many entries its index at
// the end has. A sparse pack of 3 GiB whose footer claims the largest index the file could hold
// is passed over without reading it.
TEST(HostilePack, ClaimingTheLargestIndexIsPassedOverQuickly) {
    testing::TempFolder folder;
    TileCacheKey key;
    key.jpegBytes = 1000;
    key.width = 40;
    key.height = 30;
    key.targetArea = 1200;
    Bitmap tile(40, 30);
    std::string pack;
    {
        DiskTileCache cache(folder.Path());
        cache.Keep(key, tile);
        cache.Save();
        ASSERT_EQ(cache.PackNames().size(), 1u);
        pack = cache.Folder() + cache.PackNames()[0];
    }
    // The footer: the count, the index's offset, its CRC, four zero bytes, the magic.
    const int64_t size = int64_t{3} << 30;
    const uint64_t count = static_cast<uint64_t>(size - 8 - 32) / (64 + 8);
    const uint64_t indexOffset = static_cast<uint64_t>(size) - 32 - count * (64 + 8);
    std::vector<uint8_t> footer(32, 0);
    std::memcpy(footer.data(), &count, 8);
    std::memcpy(footer.data() + 8, &indexOffset, 8);
    std::memcpy(footer.data() + 24, "PXPACK01", 8);
    SparseFile(pack, size, "PXPACK01", footer);

    QuickAndSmall([&] {
        DiskTileCache cache(folder.Path());
        EXPECT_TRUE(cache.Find(key).Empty());
    });
}

}  // namespace
}  // namespace pixadra
