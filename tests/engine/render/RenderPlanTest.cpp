// The plan of a render against the render itself: around every limit of every format the plan
// refuses exactly what the render refuses, with the same message, and what it allows the render
// takes up to its first question.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "engine/render/RenderJob.h"
#include "engine/render/RenderPlan.h"
#include "imaging/BmpWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// A 160 x 160 picture cut into 8 x 8 square cells: the mosaic is 8 tiles a side.
class RenderPlanTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveBitmapAsBmp(testing::SolidPicture(160, 160, {90, 120, 150}), folder.File("input.bmp"));
        request.inputPath = folder.File("input.bmp");
        request.inputWidth = 160;
        request.inputHeight = 160;
        request.databaseFolder = folder.Path();
        request.databaseNames = {"none"};  // never loaded: every case ends before
        request.tileCount = 64;
        request.shape = TileShape::Square;
        request.useLimit = 5;
    }

    RenderRequest Request(const std::string& output, int32_t tile, int64_t available) {
        RenderRequest r = request;
        r.outputPath = folder.File(output);
        r.tileWidth = tile;
        r.tileHeight = tile;
        r.availableMemory = [available] { return available; };
        return r;
    }

    testing::TempFolder folder;
    testing::TestSession session;
    RenderRequest request;
};

TEST_F(RenderPlanTest, ThePlanRefusesWhatTheRenderRefusesAroundEveryLimit) {
    struct Case {
        const char* output;
        int32_t tile;     // the mosaic is 8 x tile pixels a side
        const char* key;  // the render's first message: a refusal, or the memory question
    };
    const Case cases[] = {
        // A BMP's size field has 32 bits: 30,000 x 30,000 (2.7 GB) fits, as does 37,832 a side;
        // 37,840 a side passes 4 GiB.
        {"m.bmp", 3750, "NotEnoughMemory"},
        {"m.bmp", 4729, "NotEnoughMemory"},
        {"m.bmp", 4730, "MosaicTooLarge"},
        // A JPEG takes 65,500 pixels a side.
        {"m.jpg", 8187, "NotEnoughMemory"},
        {"m.jpg", 8188, "JpegTooLarge"},
        // A TIFF or a PNG has neither limit.
        {"m.tif", 8188, "NotEnoughMemory"},
        {"m.png", 8188, "NotEnoughMemory"},
        // No file takes more than 2147483647 pixels a side.
        {"m.tif", 268435455, "NotEnoughMemory"},
        {"m.tif", 268435456, "MosaicSidesTooLarge"},
        {"m.bmp", 268435456, "MosaicSidesTooLarge"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.output) + " tile " + std::to_string(c.tile));
        const RenderRequest r = Request(c.output, c.tile, 0);
        const PlannedRender planned = PlanRender(r, {160, 160}, 0);
        testing::ScriptedDialogs answers{session.messages};
        answers.Answer(ModalResult::No);
        EXPECT_EQ(RenderMosaic(session, r, nullptr).outcome, RenderOutcome::Declined);
        ASSERT_EQ(answers.requests.size(), 1u);
        EXPECT_EQ(answers.requests[0].source.key, c.key);
        if (const auto* refusal = std::get_if<PlanRefusal>(&planned)) {
            EXPECT_EQ(refusal->message.key, c.key);
            EXPECT_EQ(answers.requests[0].text,
                      FormatLanguageWord(session.messages, "Messages", refusal->message.key,
                                         refusal->message.args));
            EXPECT_EQ(refusal->width, int64_t{8} * c.tile);
        } else {
            const RenderPlan& plan = std::get<RenderPlan>(planned);
            EXPECT_EQ(std::string(c.key), "NotEnoughMemory");
            EXPECT_EQ(plan.width, int64_t{8} * c.tile);
            EXPECT_EQ(plan.height, int64_t{8} * c.tile);
            EXPECT_EQ(plan.grid.Columns, 8);
            EXPECT_TRUE(plan.MemoryShort());
            const std::optional<PlanMessage> memory = MemoryWarning(plan);
            ASSERT_TRUE(memory.has_value());
            EXPECT_EQ(answers.requests[0].text,
                      FormatLanguageWord(session.messages, "Messages", memory->key, memory->args));
        }
        EXPECT_FALSE(FileExists(folder.File(c.output)));
    }
}

// The memory question comes exactly when the free memory is not more than the band-wise render
// of the chosen format holds; a zoomable mosaic's writer is counted with it.
TEST_F(RenderPlanTest, MemoryIsTheBandWiseNeedOfTheChosenFormat) {
    for (const char* output : {"m.bmp", "m.png", "m.tif", "m.jpg", "m.dzi"}) {
        SCOPED_TRACE(output);
        const RenderRequest r = Request(output, 20, 0);
        const auto plan = std::get<RenderPlan>(PlanRender(r, {160, 160}, 0));
        EXPECT_EQ(plan.memoryNeed, BandRenderMemory(160, 160, 20, plan.format));
        for (const int64_t beyond : {int64_t{-1}, int64_t{0}, int64_t{1}}) {
            const auto judged = std::get<RenderPlan>(PlanRender(r, {160, 160}, plan.memoryNeed + beyond));
            EXPECT_EQ(MemoryWarning(judged).has_value(), beyond <= 0) << beyond;
        }
    }
    EXPECT_GT(BandRenderMemory(160, 160, 20, MosaicFormat::DeepZoom),
              BandRenderMemory(160, 160, 20, MosaicFormat::Png));
}

// The size recorded when the picture was chosen and the picture as it is now must both give a
// cell; the message names the size that gives none.
TEST_F(RenderPlanTest, APictureWithoutACellIsRefusedNamingItsSize) {
    struct Case {
        int32_t recordedWidth, recordedHeight;
        int64_t width, height;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {1, 1, 160, 160, {"1", "1", "64"}},
        {160, 160, 4, 4, {"4", "4", "64"}},
        {0, 0, 4, 4, {"4", "4", "64"}},  // nothing recorded: the picture's own size
    };
    for (const Case& c : cases) {
        RenderRequest r = Request("m.bmp", 20, 1 << 30);
        r.inputWidth = c.recordedWidth;
        r.inputHeight = c.recordedHeight;
        const PlannedRender planned = PlanRender(r, {c.width, c.height}, 1 << 30);
        const auto* refusal = std::get_if<PlanRefusal>(&planned);
        ASSERT_NE(refusal, nullptr);
        EXPECT_EQ(refusal->kind, PlanRefusalKind::NoCell);
        EXPECT_EQ(refusal->message.key, "TooManyTilesForPicture");
        EXPECT_EQ(refusal->message.args, c.args);
    }
}

// A BMP file may have 4 GiB: the last row count that fits and the first that does not.
TEST(BmpFileLimit, TheSizeFieldHoldsUpToFourGibibytes) {
    EXPECT_TRUE(BmpFits24(30000, 30000));
    EXPECT_TRUE(BmpFits24(1, 1073741810));  // rows of 4 bytes: 4294967240 + 54 bytes
    EXPECT_FALSE(BmpFits24(1, 1073741811));
    EXPECT_FALSE(BmpFits24(2147483647, 2147483647));  // no overflow on the way
    EXPECT_FALSE(BmpFits24(-1, 1));
    EXPECT_THROW(BmpHeaders24(1, 1073741811), SizeError);
}

}  // namespace
}  // namespace pixadra
