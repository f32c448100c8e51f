// Sessions are independent: two of them in one process work at once as each works alone, and
// nothing one of them sets reaches the other.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "engine/adding/AddPictures.h"
#include "engine/render/RenderJob.h"
#include "engine/session/Session.h"
#include "imaging/BmpWriter.h"

namespace pixadra {
namespace {

using testing::Rgb;

// Two databases of solid colours and two pictures of stripes in those colours.
class SessionTest : public ::testing::Test {
  protected:
    // The databases are built through a setup session that ends with SetUp, so the sessions under
    // test share only the files in the folder.
    void SetUp() override {
        testing::TestSession setup;
        const std::vector<Rgb> warm = {{230, 20, 20}, {240, 240, 30}, {200, 90, 220}};
        const std::vector<Rgb> cold = {{20, 200, 40}, {30, 40, 220}, {20, 20, 20}};
        AddColours(setup, "warm", warm);
        AddColours(setup, "cold", cold);
        WriteStripes("warm.bmp", warm);
        WriteStripes("cold.bmp", cold);
    }

    // Each colour becomes one 346 x 259 solid picture added to the database at folder/<database>,
    // under a name such as warm0.bmp.
    void AddColours(Session& session, const std::string& database, const std::vector<Rgb>& colours) {
        for (std::size_t i = 0; i < colours.size(); ++i) {
            Bitmap picture = testing::SolidPicture(346, 259, colours[i]);
            const std::string path = folder.File(database + std::to_string(i) + ".bmp");
            ASSERT_TRUE(AddPicture(session, picture, path, folder.File(database), 90000, false, nullptr, 0));
        }
    }

    // Vertical stripes 20 pixels wide cycle through the colours: with three colours x = 45 falls
    // in stripe 2, the third colour, and the 160-pixel width holds 8 stripes; each pixel is stored
    // blue, green, red.
    void WriteStripes(const std::string& name, const std::vector<Rgb>& colours) {
        Bitmap picture(160, 120);
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const Rgb& c = colours[static_cast<std::size_t>(x / 20) % colours.size()];
                uint8_t* p = picture.Row(y) + 3 * x;
                p[0] = c.blue;
                p[1] = c.green;
                p[2] = c.red;
            }
        SaveBitmapAsBmp(picture, folder.File(name));
    }

    // Everything that could vary between runs is fixed, seed 9 and a memory figure of 2^40 bytes
    // on every call, so a render alone and one beside another session must give the same bytes;
    // sourcesTable makes the <output>.source.csv compared below.
    RenderRequest Request(const std::string& database, const std::string& output) const {
        RenderRequest request;
        request.inputPath = folder.File(database + ".bmp");
        request.outputPath = folder.File(output);
        request.databaseFolder = folder.Path();
        request.databaseNames = {database};
        request.tileCount = 64;
        request.useLimit = 100;
        request.sourcesTable = true;
        request.seed = 9;
        request.availableMemory = [] { return int64_t{1} << 40; };
        return request;
    }

    testing::TempFolder folder;
};

TEST_F(SessionTest, TwoSessionsRenderAtOnceAsEachRendersAlone) {
    // Reference renders, each in a fresh session with nothing else running.
    for (const char* database : {"warm", "cold"}) {
        testing::TestSession alone;
        RenderRequest request = Request(database, std::string(database) + "-alone.bmp");
        ASSERT_EQ(RenderMosaic(alone, request, nullptr).outcome, RenderOutcome::Previewed) << database;
    }

    testing::TestSession warm, cold;
    RenderRequest warmRequest = Request("warm", "warm-together.bmp");
    RenderRequest coldRequest = Request("cold", "cold-together.bmp");
    // Starts as Declined, so a render that never set it fails the check below.
    RenderOutcome coldOutcome = RenderOutcome::Declined;
    // The cold render runs on a second thread while the warm one runs on this one, each in its own
    // session.
    std::thread other([&] { coldOutcome = RenderMosaic(cold, coldRequest, nullptr).outcome; });
    const RenderResult warmResult = RenderMosaic(warm, warmRequest, nullptr);
    other.join();

    EXPECT_EQ(warmResult.outcome, RenderOutcome::Previewed);
    EXPECT_EQ(coldOutcome, RenderOutcome::Previewed);
    for (const std::string database : {"warm", "cold"}) {
        const std::string alone = folder.File(database + "-alone.bmp");
        const std::string together = folder.File(database + "-together.bmp");
        // Mosaics are compared byte for byte, as are their sources tables.
        EXPECT_TRUE(testing::ReadFileText(alone) == testing::ReadFileText(together)) << database;
        EXPECT_EQ(testing::ReadFileText(alone + ".source.csv"),
                  testing::ReadFileText(together + ".source.csv"))
            << database;
    }
    // Each session holds its own databases' tiles; each render hands back its own grid.
    ASSERT_EQ(warm.tiles.size(), 3u);
    ASSERT_EQ(cold.tiles.size(), 3u);
    EXPECT_EQ(warm.tiles[0]->DataBaseName, "warm");
    EXPECT_EQ(cold.tiles[0]->DataBaseName, "cold");
    ASSERT_FALSE(warmResult.grid.empty());
    // Every found cell of the warm grid must come from the warm database.
    for (const auto& column : warmResult.grid)
        for (const TTile& cell : column) EXPECT_TRUE(!cell.Found || cell.DataBaseName == "warm");
}

TEST_F(SessionTest, WhatOneSessionSetsStaysInIt) {
    // Three sessions, each differing in one setting, are used one after another.
    testing::TestSession cancelled, lowCeiling, plain;
    cancelled.cancel = true;
    lowCeiling.pictureCeiling = 160 * 120 - 1;  // both pictures claim more
    lowCeiling.messages.decimalSeparator = ";";
    // Two workers, so the pictures are read on other threads than the session's.
    const AddingOptions options{.targetArea = 90000, .minArea = 100, .threads = 2};
    EXPECT_EQ(AddPicturesToDatabase(cancelled, folder.Path(), folder.File("Cancelled"), options).added, 0);
    EXPECT_EQ(AddPicturesToDatabase(lowCeiling, folder.Path(), folder.File("Low"), options).added, 0);
    EXPECT_EQ(AddPicturesToDatabase(plain, folder.Path(), folder.File("Plain"), options).added, 2);
    // The plain session adds both stripe pictures and keeps its default settings, so nothing set
    // on the other two sessions reached it.
    EXPECT_FALSE(plain.cancel);
    EXPECT_EQ(plain.pictureCeiling, kDefaultPictureCeiling);
    EXPECT_NE(plain.messages.decimalSeparator, ";");
}

}  // namespace
}  // namespace pixadra
