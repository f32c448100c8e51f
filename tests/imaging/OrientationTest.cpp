// Pictures come upright whatever orientation their EXIF block gives: each of the eight values,
// in either byte order, through the loader at full size and at a reduced JPEG scale; a missing,
// broken or out-of-range tag leaves the picture as stored, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "PictureFixtures.h"
#include "common/ExifFixtures.h"
#include "common/TestSupport.h"
#include "imaging/ExifOrientation.h"
#include "imaging/JpegEncoder.h"
#include "imaging/Orientation.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

using testing::ExifWithOrientation;
using testing::QuarterColour;
using testing::QuarterColours;
using testing::Quarters;
using testing::TempFolder;
using testing::WithJpegExif;
using testing::WithPngChunk;
using testing::WriteBytes;

constexpr QuarterColour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255};
// The picture as it is to be seen: 96 x 64.
constexpr QuarterColour kUpright[4] = {kRed, kGreen, kBlue, kWhite};
constexpr int kUprightWidth = 96, kUprightHeight = 64;

// How a camera stores the upright picture under each orientation, as the EXIF standard words
// it ("row 0 is the visual right-hand side, column 0 the visual top" for 6): quarters top
// left, top right, bottom left, bottom right of the stored rows.
struct Stored {
    int orientation;
    QuarterColour quarters[4];
};
const Stored kStored[] = {
    {1, {kRed, kGreen, kBlue, kWhite}}, {2, {kGreen, kRed, kWhite, kBlue}},
    {3, {kWhite, kBlue, kGreen, kRed}}, {4, {kBlue, kWhite, kRed, kGreen}},
    {5, {kRed, kBlue, kGreen, kWhite}}, {6, {kGreen, kWhite, kRed, kBlue}},
    {7, {kWhite, kGreen, kBlue, kRed}}, {8, {kBlue, kRed, kWhite, kGreen}},
};

Bitmap StoredPicture(const Stored& stored) {
    const bool quarterTurn = stored.orientation >= 5;
    return Quarters(quarterTurn ? kUprightHeight : kUprightWidth,
                    quarterTurn ? kUprightWidth : kUprightHeight, stored.quarters);
}

void ExpectUpright(const Bitmap& picture, int scale = 1) {
    ASSERT_EQ(picture.Width(), kUprightWidth / scale);
    ASSERT_EQ(picture.Height(), kUprightHeight / scale);
    QuarterColour seen[4];
    QuarterColours(picture, seen);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("quarter " + std::to_string(i));
        EXPECT_NEAR(seen[i].red, kUpright[i].red, 8);
        EXPECT_NEAR(seen[i].green, kUpright[i].green, 8);
        EXPECT_NEAR(seen[i].blue, kUpright[i].blue, 8);
    }
}

class OrientationTest : public ::testing::Test {
  protected:
    TempFolder folder;
};

TEST_F(OrientationTest, EveryOrientationOfAJpegComesUpright) {
    for (const Stored& stored : kStored) {
        for (const bool bigEndian : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(stored.orientation) + (bigEndian ? " MM" : " II"));
            const std::string path = folder.File("photo.jpg");
            WriteBytes(path, WithJpegExif(EncodeJpeg(StoredPicture(stored), 95),
                                          ExifWithOrientation(stored.orientation, bigEndian)));
            Bitmap picture;
            ASSERT_TRUE(LoadPicture(path, picture, kDefaultPictureCeiling));
            ExpectUpright(picture);
            // A reduced decode is turned as well.
            ASSERT_TRUE(
                LoadPicture(path, picture, nullptr, kDefaultPictureCeiling, [](int, int) { return 2; }));
            ExpectUpright(picture, 2);
        }
    }
}

TEST_F(OrientationTest, EveryOrientationOfAPngComesUpright) {
    for (const Stored& stored : kStored) {
        SCOPED_TRACE("orientation " + std::to_string(stored.orientation));
        const std::string path = folder.File("photo.png");
        WriteBytes(path, WithPngChunk(testing::EncodePng(StoredPicture(stored)), "eXIf",
                                      ExifWithOrientation(stored.orientation)));
        Bitmap picture;
        ASSERT_TRUE(LoadPicture(path, picture, kDefaultPictureCeiling));
        ExpectUpright(picture);
    }
}

// Anything but a readable tag of 1 to 8 is "as stored": the same bytes as without a block.
TEST_F(OrientationTest, AnUnusableTagLeavesThePictureAsStored) {
    const Bitmap stored = StoredPicture(kStored[5]);
    const std::vector<uint8_t> plain = EncodeJpeg(stored, 90);
    std::vector<uint8_t> cut = ExifWithOrientation(6);
    cut.resize(cut.size() - 8);  // the entry's value is missing
    std::vector<uint8_t> wrongType = ExifWithOrientation(6);
    wrongType[8 + 2 + 12 + 2] = 4;  // LONG instead of SHORT
    std::vector<uint8_t> farDirectory = ExifWithOrientation(6);
    farDirectory[4] = 0xF0;  // the first directory lies past the end
    std::vector<uint8_t> manyEntries = ExifWithOrientation(6, false, 0);
    manyEntries[8] = 0xFF;  // 65535 entries claimed, one there
    manyEntries[9] = 0xFF;
    std::vector<uint8_t> badMark = ExifWithOrientation(6);
    badMark[0] = 'X';
    const std::vector<uint8_t> blocks[] = {
        ExifWithOrientation(0),
        ExifWithOrientation(9),
        ExifWithOrientation(0xFFFF),
        cut,
        wrongType,
        farDirectory,
        badMark,
        {'I', 'I', 42},
    };
    WriteBytes(folder.File("plain.jpg"), plain);
    Bitmap expected;
    ASSERT_TRUE(LoadPicture(folder.File("plain.jpg"), expected, kDefaultPictureCeiling));
    for (std::size_t i = 0; i < std::size(blocks); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(ExifOrientation(blocks[i].data(), blocks[i].size()), 1);
        WriteBytes(folder.File("odd.jpg"), WithJpegExif(plain, blocks[i]));
        Bitmap picture;
        ASSERT_TRUE(LoadPicture(folder.File("odd.jpg"), picture, kDefaultPictureCeiling));
        EXPECT_TRUE(picture == expected);
    }
    // The tag is found after other entries, and only the first APP1 counts.
    EXPECT_EQ(ExifOrientation(ExifWithOrientation(8, true, 5).data(), ExifWithOrientation(8, true, 5).size()),
              8);
    EXPECT_EQ(ExifOrientation(manyEntries.data(), manyEntries.size()), 6);
}

// Large pictures are turned block by block: the turns undo each other exactly at any size, and
// a quarter turn moves each pixel where the small pictures above say.
TEST(TurnUpright, TurnsUndoEachOtherAtSizesAcrossBlocks) {
    Bitmap picture(150, 67);
    for (std::size_t i = 0; i < picture.ByteCount(); ++i)
        picture.Data()[i] = static_cast<uint8_t>(i * 7 + i / 251);
    const struct { int first, second; } pairs[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {6, 8}, {8, 6}};
    for (const auto& pair : pairs) {
        SCOPED_TRACE(std::to_string(pair.first) + " then " + std::to_string(pair.second));
        Bitmap turned = picture;
        TurnUpright(turned, pair.first);
        EXPECT_EQ(turned.Width(), pair.first >= 5 ? 67 : 150);
        TurnUpright(turned, pair.second);
        EXPECT_TRUE(turned == picture);
    }
    // Orientation 6: the stored bottom-left pixel is the upright top-left, the stored top-left
    // the upright top-right.
    Bitmap turned = picture;
    TurnUpright(turned, 6);
    EXPECT_EQ(std::vector<uint8_t>(turned.Row(0), turned.Row(0) + 3),
              std::vector<uint8_t>(picture.Row(66), picture.Row(66) + 3));
    EXPECT_EQ(std::vector<uint8_t>(turned.Row(0) + 66 * 3, turned.Row(0) + 67 * 3),
              std::vector<uint8_t>(picture.Row(0), picture.Row(0) + 3));
    EXPECT_EQ(std::vector<uint8_t>(turned.Row(149), turned.Row(149) + 3),
              std::vector<uint8_t>(picture.Row(66) + 149 * 3, picture.Row(66) + 150 * 3));
}

}  // namespace
}  // namespace pixadra
