// The caches of scaled tiles: mosaics byte for byte those of the cell-by-cell composition, cold
// and warm, in memory and on disk; entries that go stale when a database changes; damaged
// entries that are never served; the bounds; two processes sharing one folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/Maintenance.h"
#include "engine/render/BandComposition.h"
#include "engine/session/LoadedTiles.h"
#include "engine/tilecache/DiskTileCache.h"
#include "engine/tilecache/MemoryTileCache.h"
#include "reference/Composition.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr int64_t kArea = 28 * 21;
constexpr TileShape kShape = TileShape::Landscape;
constexpr int kColumns = 6, kRows = 5;
constexpr uint8_t kDqt[] = {0xFF, 0xDB};  // a JPEG's quantisation tables

// Dark, shaded and textured, so that every byte of a tile's JPEG shows in its pixels.
Bitmap TilePicture(int variant) {
    Bitmap picture(100 + 20 * (variant % 3), 80 + 10 * (variant % 4));
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            uint8_t* p = picture.Row(y) + x * 3;
            p[0] = static_cast<uint8_t>(20 + 15 * variant + 20 * std::sin(x / (5.0 + variant)));
            p[1] = static_cast<uint8_t>(10 + (x + y + 7 * variant) % 40);
            p[2] = static_cast<uint8_t>(30 + 25 * std::cos(y / 6.0 + variant));
        }
    return picture;
}

// Collects the rows of a band-wise composition into one picture.
class RowCollector : public RowConsumer {
  public:
    explicit RowCollector(int width, int height) : picture(width, height) {}
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override {
        for (int i = 0; i < count; ++i, ++next)
            std::copy_n(rows + stride * i, picture.Stride(), picture.Row(next));
    }
    Bitmap picture;
    int next = 0;
};

struct StoredTile {
    int32_t offset, size;
};

class TileCacheRenderTest : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (!GetParam()) store = std::make_unique<MemoryTileCache>();
        MakeDatabase(0);
    }

    std::string DatabasePath() const { return folder.File("tiles"); }

    // The database "tiles" of six pictures, whose variants start at `firstVariant`.
    void MakeDatabase(int firstVariant) {
        tiles.clear();
        for (int t = 0; t < 6; ++t) {
            const int32_t offset = testing::AppendPictureTile(DatabasePath(), TilePicture(firstVariant + t),
                                                              testing::UniformSignature({0, 0, 0}), "x");
            tiles.push_back({offset, 0});
        }
        const int64_t end = FileSize(DatabasePath() + ".dat");
        for (std::size_t t = 0; t < tiles.size(); ++t)
            tiles[t].size =
                static_cast<int32_t>((t + 1 < tiles.size() ? tiles[t + 1].offset : end) - tiles[t].offset);
    }

    void FillGrid() {
        grid = testing::EmptyGrid(kColumns, kRows);
        for (int c = 0; c < kColumns; ++c)
            for (int r = 0; r < kRows; ++r) {
                const StoredTile& tile = tiles[static_cast<std::size_t>(c + 2 * r) % tiles.size()];
                if ((c + r) % 7 != 3) testing::PlaceTile(grid, c, r, "tiles", tile.offset, tile.size);
            }
    }

    Bitmap Oracle() {
        CreatePicture(session, grid, folder.File("oracle.bmp"), kArea, kShape, folder.Path(), {},
                      {.threads = 1, .decodeEveryCell = true});
        return testing::ReadMosaic(folder.File("oracle.bmp"));
    }

    // The grid composed band by band through the store (or without one); the mosaic's pixels.
    Bitmap Composed(BandStatistics* statistics = nullptr, bool quickDecode = false, int64_t area = kArea,
                    bool cached = true) {
        // On disk every composition is a run of its own, as each command line render is: the
        // store of the run before saved its pack when it ended.
        if (GetParam()) {
            store.reset();
            store = std::make_unique<DiskTileCache>(cache.Path());
        }
        const TilePixels tile = MosaicTileSize(area, kShape);
        RowCollector rows(kColumns * tile.width, kRows * tile.height);
        const BandStatistics made = ComposeMosaicInBands(
            session, grid, area, kShape, folder.Path(), {&rows}, {},
            {.threads = 2, .tileStore = cached ? store.get() : nullptr, .quickDecode = quickDecode});
        if (statistics != nullptr) *statistics = made;
        return rows.picture;
    }

    testing::TempFolder folder, cache;
    testing::TestSession session;
    CellGrid grid;  // the cells with the tiles they show
    std::unique_ptr<TileCacheStore> store;
    std::vector<StoredTile> tiles;
};

TEST_P(TileCacheRenderTest, ColdAndWarmGiveTheCellByCellMosaic) {
    FillGrid();
    const Bitmap oracle = Oracle();
    BandStatistics cold, warm;
    EXPECT_TRUE(Composed(&cold) == oracle);
    EXPECT_EQ(cold.storedTiles, 0);
    EXPECT_TRUE(Composed(&warm) == oracle);
    EXPECT_EQ(warm.storedTiles, static_cast<int64_t>(tiles.size()));
}

// Each change below leaves the tiles at the offsets the grid names, so only keys made of the
// stored bytes tell the old entries from the new tiles.
TEST_P(TileCacheRenderTest, ChangedDatabasesFindNoStaleEntries) {
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a database re-created under the same name",
         [&] {
             ASSERT_TRUE(DeleteDataBase(session.messages, DatabasePath(), false));
             MakeDatabase(20);
         }},
        {"a changed data file (a quantisation step of the first tile)",
         [&] {
             std::vector<uint8_t> jpeg =
                 ReadFileRange(DatabasePath() + ".dat", tiles[0].offset, tiles[0].size);
             const auto table = std::search(jpeg.begin(), jpeg.end(), kDqt, kDqt + 2);
             ASSERT_NE(table, jpeg.end());
             const std::size_t at = static_cast<std::size_t>(table - jpeg.begin()) + 5;  // the DC step
             const uint8_t step = jpeg[at] < 200 ? static_cast<uint8_t>(jpeg[at] + 7) : 1;
             const int fd = ::open((DatabasePath() + ".dat").c_str(), O_WRONLY);
             ASSERT_GE(fd, 0);
             ASSERT_EQ(::pwrite(fd, &step, 1, tiles[0].offset + static_cast<off_t>(at)), 1);
             ::close(fd);
         }},
    };
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        FillGrid();
        const Bitmap before = Composed();
        change();
        FillGrid();
        const Bitmap oracle = Oracle();
        ASSERT_FALSE(oracle == before);
        EXPECT_TRUE(Composed() == oracle);
    }
}

TEST_P(TileCacheRenderTest, ATileDeletedOnTheEditPageIsNotShown) {
    FillGrid();
    Composed();
    LoadDataBase(session, DatabasePath());
    session.tiles[0].reset();
    SaveDataBaseIndex(session, DatabasePath());
    session.tiles.clear();
    LoadDataBase(session, DatabasePath());
    ASSERT_EQ(session.tiles.size(), tiles.size() - 1);
    // The grid from what the index now holds, as the next matching sees it.
    grid = testing::EmptyGrid(kColumns, kRows);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < kRows; ++r) {
            const TDataBaseTile& tile =
                *session.tiles[static_cast<std::size_t>(c + r) % session.tiles.size()];
            EXPECT_NE(tile.DataOffset, tiles[0].offset);
            testing::PlaceTile(grid, c, r, "tiles", tile.DataOffset, tile.DataSize);
        }
    EXPECT_TRUE(Composed() == Oracle());
}

// Tiles decoded at a reduced scale have pixels of their own: a store never serves them for the
// full decode's, nor the other way round.
TEST_P(TileCacheRenderTest, QuickDecodedTilesAreKeptApartFromFullOnes) {
    constexpr int64_t kSmallArea = 12 * 9;  // the tiles' cuts are at least 24 x 18 at a quarter size
    FillGrid();
    const Bitmap full = Composed(nullptr, false, kSmallArea, false);
    const Bitmap quick = Composed(nullptr, true, kSmallArea, false);
    ASSERT_FALSE(full == quick);
    const std::size_t distinct = tiles.size();
    const struct {
        bool quickDecode;
        const Bitmap& expected;
        std::size_t stored;
    } renders[] = {{false, full, 0}, {true, quick, 0}, {true, quick, distinct}, {false, full, distinct}};
    for (const auto& render : renders) {
        BandStatistics statistics;
        EXPECT_TRUE(Composed(&statistics, render.quickDecode, kSmallArea) == render.expected);
        EXPECT_EQ(statistics.storedTiles, static_cast<int64_t>(render.stored));
    }
}

INSTANTIATE_TEST_SUITE_P(InMemoryAndOnDisk, TileCacheRenderTest, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "Disk" : "Memory"; });

// Quick decoding gives every shape at its tile size, close to the full decode's tile; a tile
// whose cut would be under twice the tile size even at half size is decoded at full size.
TEST(QuickTileDecodingTest, GivesEveryShapeAtItsSizeInCloseColours) {
    testing::TempFolder folder;
    const std::string database = folder.File("tiles");
    const Bitmap picture = TilePicture(4);  // 120 x 80
    const int32_t offset =
        testing::AppendPictureTile(database, picture, testing::UniformSignature({0, 0, 0}), "x");
    const auto size = static_cast<int32_t>(FileSize(database + ".dat") - offset);
    for (const int64_t area : {int64_t{12 * 9}, kArea}) {
        for (const TileShape shape : kTileShapes) {
            SCOPED_TRACE("area " + std::to_string(area) + ", shape " + std::to_string(ShapeCode(shape)));
            const TilePixels tile = MosaicTileSize(area, shape);
            const ScaledTileKey key{database, offset, size, tile.width, tile.height, shape};
            const Bitmap full = DecodingTileSource(area, kDefaultPictureCeiling).Scaled(key);
            const Bitmap quick = DecodingTileSource(area, kDefaultPictureCeiling, true).Scaled(key);
            ASSERT_EQ(quick.Width(), full.Width());
            ASSERT_EQ(quick.Height(), full.Height());
            EXPECT_EQ(quick == full, area == kArea);
            double sum = 0;
            for (std::size_t i = 0; i < full.ByteCount(); ++i)
                sum += std::abs(full.Data()[i] - quick.Data()[i]);
            // The same part of the tile: at this small size its edges move by up to half a pixel
            // of the reduced picture, which is all that differs.
            EXPECT_LE(sum / static_cast<double>(full.ByteCount()), 2.0);
        }
    }
}

// A store that keeps nothing: the tiles as decoded.
Bitmap Decoded(const ScaledTileKey& key) {
    return DecodingTileSource(kArea, kDefaultPictureCeiling).Scaled(key);
}

class DiskTileCacheTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (int t = 0; t < 8; ++t) {
            const int32_t offset = testing::AppendPictureTile(folder.File("tiles"), TilePicture(t),
                                                              testing::UniformSignature({0, 0, 0}), "x");
            offsets.push_back(offset);
        }
        offsets.push_back(static_cast<int32_t>(FileSize(folder.File("tiles.dat"))));
    }
    ScaledTileKey Key(int t) const {
        const TilePixels size = MosaicTileSize(kArea, kShape);
        return {folder.File("tiles"), offsets[t],  offsets[t + 1] - offsets[t],
                size.width,           size.height, kShape};
    }
    TileCacheKey CacheKey(int t) const { return MakeTileCacheKey(ReadStoredTile(Key(t)), Key(t), kArea); }
    // A run that keeps the tiles and ends: the name of the pack it saved.
    std::string RunKeeping(std::initializer_list<int> kept, int64_t bound = kDiskTileCacheBytes) {
        const std::vector<std::string> before = DiskTileCache(cache.Path()).PackNames();
        {
            DiskTileCache run(cache.Path(), bound);
            for (int t : kept) run.Keep(CacheKey(t), Decoded(Key(t)));
        }
        for (const std::string& name : DiskTileCache(cache.Path()).PackNames())
            if (std::find(before.begin(), before.end(), name) == before.end())
                return cache.File("tiles/" + name);
        return {};
    }
    // Every file in the cache folder.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        if (FolderExists(cache.File("tiles")))
            for (const auto& entry : std::filesystem::directory_iterator(cache.File("tiles")))
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    testing::TempFolder folder, cache;
    std::vector<int32_t> offsets;
};

// A pack is in place whole or not served: damaged on disk, it gives the exact pixels or nothing
// to a run that had read it already, and nothing to the next run, which decodes the tile again
// and saves a whole pack that the run after serves.
TEST_F(DiskTileCacheTest, NeverServesADamagedPack) {
    auto changeByteAt = [](const std::string& path, int64_t at) {
        const int fd = ::open(path.c_str(), O_RDWR);
        uint8_t byte = 0;
        ASSERT_EQ(::pread(fd, &byte, 1, at), 1);
        byte ^= 0x10;
        ASSERT_EQ(::pwrite(fd, &byte, 1, at), 1);
        ::close(fd);
    };
    const int64_t entry = 8 + static_cast<int64_t>(kTileEntryHeaderBytes);  // the first entry's pixels
    const std::vector<std::pair<const char*, std::function<void(const std::string&)>>> damages = {
        {"empty", [](const std::string& path) { ::truncate(path.c_str(), 0); }},
        {"cut inside the pixels", [&](const std::string& path) { ::truncate(path.c_str(), entry + 10); }},
        {"one byte short", [](const std::string& path) { ::truncate(path.c_str(), FileSize(path) - 1); }},
        {"one byte long",
         [](const std::string& path) {
             FILE* file = std::fopen(path.c_str(), "ab");
             std::fputc(0, file);
             std::fclose(file);
         }},
        {"a pixel changed", [&](const std::string& path) { changeByteAt(path, entry + 5); }},
        {"the key in the index changed",
         [&](const std::string& path) { changeByteAt(path, FileSize(path) - 90); }},
        {"garbage of the right length",
         [](const std::string& path) {
             std::vector<uint8_t> bytes(static_cast<std::size_t>(FileSize(path)), 0x5A);
             WriteWholeFileAtomically(path, bytes.data(), bytes.size());
         }},
        {"another run's pack under this name",
         [this](const std::string& path) { std::filesystem::rename(RunKeeping({1}), path); }},
    };
    const Bitmap expected = Decoded(Key(0));
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        std::filesystem::remove_all(cache.File("tiles"));
        const std::string pack = RunKeeping({0, 2});
        ASSERT_FALSE(pack.empty());
        DiskTileCache loaded(cache.Path());
        ASSERT_TRUE(loaded.Find(CacheKey(0)) == expected);
        damage(pack);
        const Bitmap found = loaded.Find(CacheKey(0));
        EXPECT_TRUE(found.Empty() || found == expected);
        {
            DiskTileCache next(cache.Path());
            EXPECT_TRUE(next.Find(CacheKey(0)).Empty());
            CachedTileSource source(kArea, kDefaultPictureCeiling, next);
            EXPECT_TRUE(source.Scaled(Key(0)) == expected);
            EXPECT_EQ(source.Hits(), 0);
        }
        EXPECT_TRUE(DiskTileCache(cache.Path()).Find(CacheKey(0)) == expected);
    }
}

// A run killed before its pack was in place leaves a temporary that no run reads, and the
// next Trim takes it at once: its writer holds no lock on it and its process is gone. A live
// writer's temporary stays, and so does one whose process lives (it may not have locked it yet)
// until it is an hour old.
TEST_F(DiskTileCacheTest, AKilledRunLeavesNothingThatIsServed) {
    const std::vector<uint8_t> whole = ReadWholeFile(RunKeeping({0, 1}));
    std::filesystem::remove_all(cache.File("tiles"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DiskTileCache run(cache.Path());
        for (int t = 0; t < 8; ++t) run.Keep(CacheKey(t), Decoded(Key(t)));
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // A writer killed at every point of its pack, the last one just before the rename; 4999999
    // is above the largest process id Linux gives.
    for (std::size_t cut : {std::size_t{0}, std::size_t{30}, whole.size() / 2, whole.size()}) {
        const std::string temporary = cache.File("tiles/.tmp-4999999-" + std::to_string(cut));
        WriteWholeFileAtomically(temporary, whole.data(), cut);
    }
    DiskTileCache store(cache.Path());
    for (int t = 0; t < 8; ++t) EXPECT_TRUE(store.Find(CacheKey(t)).Empty()) << t;
    ASSERT_EQ(Files().size(), 5u);
    // Of this live process: new and unlocked, then an hour old.
    const std::string unlocked = ".tmp-" + std::to_string(::getpid()) + "-999";
    WriteWholeFileAtomically(cache.File("tiles/" + unlocked), "x", 1);
    DiskTileCache live(cache.Path());
    live.Keep(CacheKey(2), Decoded(Key(2)));
    std::vector<std::string> staying = Files();
    staying.erase(std::remove_if(staying.begin(), staying.end(),
                                 [child](const std::string& name) {
                                     return name.find("-4999999-") != std::string::npos ||
                                            name.find(".tmp-" + std::to_string(child) + "-") == 0;
                                 }),
                  staying.end());
    ASSERT_EQ(staying.size(), 2u);  // the unlocked one and the live writer's
    store.Trim();
    EXPECT_EQ(Files(), staying);
    const timespec old[2] = {{std::time(nullptr) - 7200, 0}, {std::time(nullptr) - 7200, 0}};
    ::utimensat(AT_FDCWD, cache.File("tiles/" + unlocked).c_str(), old, 0);
    for (const std::string& name : Files())
        if (name != unlocked) ::utimensat(AT_FDCWD, cache.File("tiles/" + name).c_str(), old, 0);
    store.Trim();
    staying.erase(std::find(staying.begin(), staying.end(), unlocked));
    EXPECT_EQ(Files(), staying);
}

// A live writer's temporary takes room as the packs do: with it, the bound holds one pack less.
TEST_F(DiskTileCacheTest, TrimCountsTheTemporariesOfLiveWriters) {
    const std::string older = RunKeeping({0});
    const timespec used[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ::utimensat(AT_FDCWD, older.c_str(), used, 0);
    const std::string newer = RunKeeping({1});
    const int64_t pack = FileSize(older);
    // Another writer, alive and holding its temporary, as large as a pack so far.
    const std::string temporary = cache.File("tiles/.tmp-" + std::to_string(::getpid()) + "-777");
    const int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    ASSERT_EQ(::ftruncate(fd, pack), 0);
    DiskTileCache(cache.Path(), 2 * pack + pack / 2).Trim();
    EXPECT_FALSE(FileExists(older));
    EXPECT_TRUE(FileExists(newer));
    EXPECT_TRUE(FileExists(temporary));
    ::close(fd);
}

TEST_F(DiskTileCacheTest, TrimKeepsTheBoundTheLeastRecentlyUsedGoingFirst) {
    std::vector<std::string> packs;
    for (int t = 0; t < 8; ++t) {
        packs.push_back(RunKeeping({t}));
        // The pack of tile t was last used t hours ago.
        const timespec used[2] = {{std::time(nullptr) - 3600 * (t + 1), 0},
                                  {std::time(nullptr) - 3600 * (t + 1), 0}};
        ::utimensat(AT_FDCWD, packs.back().c_str(), used, 0);
    }
    // A tile a pack of the bound cannot hold is not kept; an entry of an earlier version's
    // one file per tile is never read and goes at the next Trim.
    const int64_t pack = FileSize(packs[0]);
    EXPECT_TRUE(RunKeeping({0}, pack - 1).empty());
    WriteWholeFileAtomically(cache.File("tiles/0123-1c-15-2-24c-v1-b00.tile"), "x", 1);
    ASSERT_FALSE(DiskTileCache(cache.Path()).Find(CacheKey(7)).Empty());  // used now: the newest
    DiskTileCache bounded(cache.Path(), 3 * pack + pack / 2);
    bounded.Trim();
    for (int t = 0; t < 8; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(FileExists(packs[static_cast<std::size_t>(t)]), t == 0 || t == 1 || t == 7);
    }
    EXPECT_EQ(Files().size(), 3u);
}

TEST(MemoryTileCacheTest, KeepsTheBudgetTheLeastRecentlyUsedGoingFirst) {
    const int64_t tileBytes = 4 * 3 * 3;
    MemoryTileCache store(3 * tileBytes);
    auto key = [](int t) {
        return TileCacheKey{.jpegBytes = static_cast<uint64_t>(t), .width = 4, .height = 3};
    };
    for (int t = 0; t < 3; ++t) store.Keep(key(t), Bitmap(4, 3));
    EXPECT_FALSE(store.Find(key(0)).Empty());  // 1 is now the least recently used
    store.Keep(key(3), Bitmap(4, 3));
    EXPECT_EQ(store.Bytes(), 3 * tileBytes);
    EXPECT_TRUE(store.Find(key(1)).Empty());
    for (int t : {0, 2, 3}) EXPECT_FALSE(store.Find(key(t)).Empty()) << t;
    store.Keep(key(9), Bitmap(7, 7));  // larger than the whole budget: not kept, nothing lost
    EXPECT_EQ(store.Count(), 3u);
}

// Two processes render again and again into one folder at once, each run reading, keeping and
// trimming with a bound that keeps removing packs under the other: each gets a tile's exact
// pixels or nothing, never anything else, and no temporary stays behind.
TEST_F(DiskTileCacheTest, TwoProcessesShareTheFolder) {
    std::vector<TileCacheKey> keys;
    std::vector<Bitmap> expected;
    for (int t = 0; t < 8; ++t) {
        keys.push_back(CacheKey(t));
        expected.push_back(Decoded(Key(t)));
    }
    const int64_t entry = static_cast<int64_t>(kTileEntryHeaderBytes + 8 + expected[0].ByteCount());
    std::vector<pid_t> children;
    for (int p = 0; p < 2; ++p) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int wrong = 0;
            for (int round = 0; round < 100; ++round) {
                DiskTileCache run(cache.Path(), 5 * entry);
                for (int i = 0; i < 3; ++i) {
                    const std::size_t t = static_cast<std::size_t>(round * (p + 3) + i) % keys.size();
                    const Bitmap found = run.Find(keys[t]);
                    if (!found.Empty() && !(found == expected[t])) ++wrong;
                    if (found.Empty()) run.Keep(keys[t], expected[t]);
                }
                if (round % 10 == 0) run.Trim();
            }
            ::_exit(wrong == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    DiskTileCache store(cache.Path());
    int served = 0;
    for (std::size_t t = 0; t < keys.size(); ++t) {
        const Bitmap found = store.Find(keys[t]);
        EXPECT_TRUE(found.Empty() || found == expected[t]);
        served += found.Empty() ? 0 : 1;
    }
    EXPECT_GT(served, 0);
    for (const std::string& name : Files()) EXPECT_EQ(name.rfind(".tmp-", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace pixadra
