// Ctrl-C while adding: the run stops before its next picture and the database stays whole.
// Ctrl-C while rendering or cross-fading: the work stops and nothing is written.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "cli/CliFixtures.h"
#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "engine/database/IndexFormat.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/LockedFile.h"

namespace pixadra::testing {
namespace {

TEST(CliInterruptTest, CtrlCStopsAddingWithAnIntactDatabase) {
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    // Many copies of one large picture: each takes a while to reduce, copying them costs nothing.
    const std::vector<uint8_t> jpeg = EncodeJpeg(ShadedPicture(1200, 900, 90, 140, 40), 90);
    constexpr int kPictures = 400;
    for (int i = 0; i < kPictures; ++i) {
        WriteFile(dir.File("pictures/p" + std::to_string(1000 + i) + ".jpg"),
                  std::string(jpeg.begin(), jpeg.end()));
    }
    const std::string database = dir.File("db/many");
    CliProcess process(
        {"add", "--databases", dir.File("db"), "--name", "many", "--from", dir.File("pictures")});

    // Interrupt once the first tile is in (the index appears with it).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (FileSize(database + ".idx") <= 30 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    process.Signal(SIGINT);
    const CliResult result = process.Wait();
    ASSERT_EQ(result.status, 130) << Describe(result);
    EXPECT_NE(result.err.find("interrupted"), std::string::npos) << result.err;

    // Whole records only, each pointing at its JPEG, the JPEGs one after another.
    const int64_t indexSize = FileSize(database + ".idx");
    ASSERT_EQ((indexSize - 30) % 562, 0) << indexSize;
    const int64_t tiles = (indexSize - 30) / 562;
    EXPECT_GE(tiles, 1);
    EXPECT_LT(tiles, kPictures);
    EXPECT_EQ(result.out, "many: " + std::to_string(tiles) +
                              (tiles == 1 ? " tile added (" : " tiles added (") + std::to_string(tiles) +
                              " in all)\n");
    const std::vector<uint8_t> index = ReadWholeFile(database + ".idx");
    int64_t expectedOffset = 0;
    for (int64_t i = 0; i < tiles; ++i) {
        const IndexRecord record = DecodeIndexRecord(index.data() + 30 + 562 * i);
        EXPECT_EQ(record.DataOffset, expectedOffset) << "tile " << i;
        expectedOffset += record.DataSize;
    }
    EXPECT_EQ(FileSize(database + ".dat"), expectedOffset);
}

TEST(CliInterruptTest, ASecondAddWaitsForTheDatabaseSaysSoAndCanBeInterrupted) {
    testing::TestSession session;
    TempFolder dir;
    std::filesystem::create_directories(dir.File("pictures"));
    WriteTilePictures(dir.File("pictures/"), 3);
    const std::string database = dir.File("db/shared");
    std::filesystem::create_directories(dir.File("db"));
    const std::string wait =
        FormatLanguageWord(session.messages, "GaugeMessages", "WaitForDataBase", {"shared"});

    struct Case {
        bool interrupt;
        bool quiet;  // the wait is shown all the same, or it would look like a hang
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        const bool interrupt = c.interrupt;
        // Another writer holds the database's write lock (flock on its data file).
        auto holder = std::make_unique<LockedFile>(database + ".dat");
        std::vector<std::string> args{"add",    "--databases",        dir.File("db"), "--name", "shared",
                                      "--from", dir.File("pictures"), "--resolution", "50"};
        if (c.quiet) args.push_back("--quiet");
        CliProcess process(args);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (process.ErrorSoFar().find(wait) == std::string::npos &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_NE(process.ErrorSoFar().find(wait), std::string::npos) << process.ErrorSoFar();
        if (interrupt) {
            process.Signal(SIGINT);
        } else {
            holder.reset();
        }
        const CliResult result = process.Wait();
        holder.reset();
        if (interrupt) {
            EXPECT_EQ(result.status, 130) << Describe(result);
            EXPECT_EQ(result.out, "shared: 0 tiles added (0 in all)\n");
            EXPECT_FALSE(FileExists(database + ".idx"));
        } else {
            EXPECT_EQ(result.status, 0) << Describe(result);
            EXPECT_EQ(result.out, "shared: 3 tiles added (3 in all)\n");
        }
        if (c.quiet) {
            EXPECT_EQ(result.err, wait + "\n");
        }
    }
}

// Waits up to a minute for the condition; false when it did not come.
template <class Condition>
bool WaitFor(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Interrupted once the composition has begun, the render writes nothing: the earlier mosaic and
// its table stay as they were and no other file appears.
TEST(CliInterruptTest, CtrlCStopsARenderAndLeavesTheEarlierMosaicWhole) {
    const RenderSetup& setup = SharedRenderSetup();
    testing::TestSession session;
    TempFolder dir;
    // A picture of many cells and large tiles, so that the composition takes a while.
    WritePicture(dir.File("big.jpg"), ShadedPicture(800, 600, 200, 120, 40));
    WriteFile(dir.File("m.bmp"), "earlier mosaic");
    WriteFile(dir.File("m.bmp.source.csv"), "earlier table");
    const auto before = SnapshotFolder(dir.Path());
    CliProcess process({"render", "--databases", setup.databases, "--use", "tiles", "--input",
                        dir.File("big.jpg"), "--output", dir.File("m.bmp"), "--tiles", "20000",
                        "--tile-width", "64", "--max-uses", "100000", "--sources-table", "--seed", "3"});
    const std::string composing = GetLanguageWord(session.messages, "GaugeMessages", "CreatePicture");
    EXPECT_TRUE(WaitFor([&] { return process.ErrorSoFar().find(composing) != std::string::npos; }))
        << process.ErrorSoFar();
    process.Signal(SIGINT);
    const CliResult result = process.Wait();
    ASSERT_EQ(result.status, 130) << Describe(result);
    EXPECT_NE(result.err.find("interrupted; nothing was written"), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(SnapshotFolder(dir.Path()), before);
}

// Interrupted while it reads the mosaic, the cross-fade saves nothing over it.
TEST(CliInterruptTest, CtrlCStopsABlendAndLeavesTheMosaicAsItWas) {
    TempFolder dir;
    WritePicture(dir.File("picture.jpg"), ShadedPicture(800, 600, 40, 160, 200));
    const std::string mosaic = dir.File("mosaic.bmp");
    // 33 x 33 cells of 180 x 135 pixels: the grid of 1000 tiles on the picture.
    SaveBitmapAsBmp(ShadedPicture(5940, 4455, 200, 40, 40), mosaic);
    const std::string earlier = ReadFileText(mosaic);
    CliProcess process({"blend", "--input", dir.File("picture.jpg"), "--mosaic", mosaic, "--tiles", "1000",
                        "--factor", "40"});
    EXPECT_TRUE(WaitFor([&] { return process.HasOpen(mosaic); }));
    process.Signal(SIGINT);
    const CliResult result = process.Wait();
    ASSERT_EQ(result.status, 130) << Describe(result);
    EXPECT_NE(result.err.find("interrupted; the mosaic is unchanged"), std::string::npos) << result.err;
    EXPECT_TRUE(ReadFileText(mosaic) == earlier);
    EXPECT_EQ(SnapshotFolder(dir.Path()).size(), 2u);
}

}  // namespace
}  // namespace pixadra::testing
