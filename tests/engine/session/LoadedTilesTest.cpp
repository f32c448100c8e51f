/*
 * Tests how LoadDataBase reads an index (a 30-byte header, then 562-byte records) into the
 * session's tile list, how SaveDataBaseIndex writes that list back, and how LoadedTileList keeps
 * its tiles in place. Indexes are built by hand from HandHeader and HandRecord, and the fixture's
 * Database writes them beside a 5000-byte data file, returning the path without extension that
 * both calls take. Loads are checked field by field, for each option, for damaged indexes that
 * raise one warning, and for progress; saves for dropped entries, the .idx~ backup, and an index
 * left unchanged when the save fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/IndexBytes.h"
#include "engine/MosaicFixtures.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/IndexLoading.h"
#include "engine/matching/TileMatching.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/Language.h"
#include "support/LockedFile.h"

namespace pixadra {
namespace {

using testing::HandHeader;
using testing::HandRecord;
using testing::HandSignature;
using testing::ProgressRecorder;
using testing::ReadFileText;
using testing::ScriptedDialogs;
using testing::TempFolder;
using testing::WriteFile;

// Record k of a hand-made index: distinct signatures, offset 1000 k, size 100 + k.
std::string RecordNo(int k) {
    // The three signatures are passed with bases k, 50 + k and 150 + k, which the load tests find
    // as square, landscape and portrait; bases past 255 wrap in the uint8_t cast.
    return HandRecord(1000u * k, 100u + k, HandSignature(static_cast<uint8_t>(k)),
                      HandSignature(static_cast<uint8_t>(50 + k)),
                      HandSignature(static_cast<uint8_t>(150 + k)), "source " + std::to_string(k),
                      "/pictures/p" + std::to_string(k) + ".jpg");
}

// The records follow the given header, so IndexOf(0) is a header-only index.
std::string IndexOf(int count, const std::string& header = HandHeader()) {
    std::string index = header;
    for (int k = 0; k < count; ++k) index += RecordNo(k);
    return index;
}

// Byte (c, r, v) holds base + 12 c + 3 r + v, which the load tests compare with what HandSignature
// stored: for base 1, cell (1, 2) channel 0 holds 19.
ColorSignature SignatureFrom(uint8_t base) {
    ColorSignature signature{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int v = 0; v < 3; ++v)
                signature[SignatureIndex(c, r, v)] = static_cast<uint8_t>(base + 12 * c + 3 * r + v);
    return signature;
}

// Sorted, since directory_iterator gives no fixed order.
std::vector<std::string> FolderListing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

class LoadedTilesTest : public ::testing::Test {
  protected:
    testing::TestSession session;
    // The data file's bytes are filler that the save tests check stay untouched.
    std::string Database(const std::string& name, const std::string& index) {
        WriteFile(folder.File(name + ".idx"), index);
        WriteFile(folder.File(name + ".dat"), std::string(5000, 'd'));
        return folder.File(name);
    }
    TempFolder folder;
    // Built from session.messages, so it must stay declared after session.
    ScriptedDialogs dialogs{session.messages};
};

TEST_F(LoadedTilesTest, LoadsEveryFieldWithSignaturesByShapeCode) {
    std::string index = IndexOf(2);
    // High halves of the 64-bit fields are ignored.
    index[30 + 562 + 4] = 1;
    index[30 + 562 + 8 + 7] = static_cast<char>(0x80);
    const std::string db = Database("Full", index);
    LoadDataBase(session, db);

    ASSERT_EQ(session.tiles.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const TDataBaseTile& tile = *session.tiles[k];
        // Signatures are ordered by shape code, square, portrait, landscape, not in the record's
        // order, so the record's third signature lands in slot 1.
        EXPECT_EQ(tile.Signatures[0], PackSignature(SignatureFrom(static_cast<uint8_t>(k))));  // square
        EXPECT_EQ(tile.Signatures[1],
                  PackSignature(SignatureFrom(static_cast<uint8_t>(150 + k))));  // portrait
        EXPECT_EQ(tile.Signatures[2],
                  PackSignature(SignatureFrom(static_cast<uint8_t>(50 + k))));  // landscape
        EXPECT_EQ(tile.DataOffset, 1000 * k);
        EXPECT_EQ(tile.DataSize, 100 + k);
        EXPECT_EQ(tile.Source, "source " + std::to_string(k));
        EXPECT_EQ(tile.FileName, "/pictures/p" + std::to_string(k) + ".jpg");
        EXPECT_EQ(tile.DataBaseName, "Full");
        EXPECT_EQ(tile.UseCount, 0);
    }
    // A valid index raises no message.
    EXPECT_TRUE(dialogs.plainMessages.empty());
}

TEST_F(LoadedTilesTest, ARenderLoadLeavesOnlyTheFileNameEmpty) {
    const std::string db = Database("Render", IndexOf(2));
    // With fileNames off only FileName stays empty; signatures, offset, source and database name
    // load as usual.
    LoadDataBase(session, db, {.fileNames = false});
    ASSERT_EQ(session.tiles.size(), 2u);
    const TDataBaseTile& tile = *session.tiles[1];
    EXPECT_EQ(tile.FileName, "");
    EXPECT_EQ(tile.Source, "source 1");
    EXPECT_EQ(tile.Signatures[2], PackSignature(SignatureFrom(51)));
    EXPECT_EQ(tile.DataOffset, 1000);
    EXPECT_EQ(tile.DataBaseName, "Render");
}

TEST_F(LoadedTilesTest, NamesOnlyLeavesEverythingButTheFileNameEmpty) {
    const std::string db = Database("Names", IndexOf(3));
    LoadDataBase(session, db, {.namesOnly = true});
    ASSERT_EQ(session.tiles.size(), 3u);
    // A default tile gives the signatures a tile holds before anything is loaded into it.
    const TDataBaseTile fresh;
    for (const auto& tile : session.tiles) {
        EXPECT_FALSE(tile->FileName.empty());
        EXPECT_EQ(tile->Signatures, fresh.Signatures);
        EXPECT_EQ(tile->DataOffset, 0);
        EXPECT_EQ(tile->DataSize, 0);
        EXPECT_EQ(tile->Source, "");
        // namesOnly fills the file name alone; even the database name stays empty.
        EXPECT_EQ(tile->DataBaseName, "");
    }
}

TEST_F(LoadedTilesTest, IndexShapes) {
    std::string wrongMagic = HandHeader();
    // Byte 5 lies in the header's magic, so the record after it yields no tile.
    wrongMagic[5] = 'x';
    struct Case {
        const char* what;
        std::string index;
        std::size_t tiles;
        bool damagedMessage;
    };
    // A partial record of 100 bytes at the end is dropped; an index that fails its header check
    // loads nothing and raises one warning naming the database by its base name.
    const Case cases[] = {
        {"header only", HandHeader(), 0, false},
        {"trailing 100 bytes", IndexOf(2) + std::string(100, 't'), 2, false},
        {"Version1 2 loads here", IndexOf(1, HandHeader(2, 1)), 1, false},
        {"another magic", wrongMagic + RecordNo(0), 0, true},
        {"shorter than its header", HandHeader().substr(0, 20), 0, true},
        {"empty file", "", 0, true},
    };
    for (const Case& c : cases) {
        session.tiles.clear();
        session.tiles.Add();  // cleared by the load
        dialogs.requests.clear();
        const std::string db = Database("Shape", c.index);
        LoadDataBase(session, db);
        EXPECT_EQ(session.tiles.size(), c.tiles) << c.what;
        EXPECT_TRUE(dialogs.plainMessages.empty()) << c.what;
        // A damaged index is reported as a request with buttons, never as a plain message.
        ASSERT_EQ(dialogs.requests.size(), c.damagedMessage ? 1u : 0u) << c.what;
        if (c.damagedMessage) {
            EXPECT_EQ(dialogs.requests[0].text,
                      FormatLanguageWord(session.messages, "Messages", "DamagedDataBase", {"Shape"}));
            EXPECT_EQ(dialogs.requests[0].kind, DialogKind::Warning);
            ASSERT_EQ(dialogs.requests[0].buttons.size(), 1u);
            EXPECT_EQ(dialogs.requests[0].buttons[0].result, ModalResult::Ok);
        }
    }
}

TEST_F(LoadedTilesTest, MissingIndexIsAnErrorAndKeepsTheList) {
    session.tiles.Add();
    // The missing index throws before the list is cleared, so the entry added above is still
    // there.
    EXPECT_THROW(LoadDataBase(session, folder.File("Missing")), FileError);
    EXPECT_EQ(session.tiles.size(), 1u);
}

TEST_F(LoadedTilesTest, TwoDatabasesAppendWithTheirOwnNamesAndProgress) {
    const std::string first = Database("First", IndexOf(2));
    const std::string second = Database("Second", IndexOf(3));
    ProgressRecorder recorder;
    LoadDataBase(session, first, {}, recorder.Outputs());
    // clear = false appends the second database's tiles after the first's, each tagged with its
    // own database name.
    LoadDataBase(session, second, {.clear = false}, recorder.Outputs());

    ASSERT_EQ(session.tiles.size(), 5u);
    const char* expectedNames[] = {"First", "First", "Second", "Second", "Second"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(session.tiles[i]->DataBaseName, expectedNames[i]);
    // Each load reports 0, then k * 100 / count after record k, then 0: two records give 50 and
    // 100, three give Trunc(33.3) = 33, 66 and 100.
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 50, 100, 0, 0, 33, 66, 100, 0}));
    EXPECT_EQ(
        recorder.labels,
        (std::vector<std::string>{
            FormatLanguageWord(session.messages, "GaugeMessages", "LoadDataBase", {"First", "2"}), "",
            FormatLanguageWord(session.messages, "GaugeMessages", "LoadDataBase", {"Second", "3"}), ""}));
}

TEST_F(LoadedTilesTest, LoadsLargeIndexInBlocks) {
    // More records than one read block, so the block seams are crossed.
    std::string index = HandHeader();
    // 9000 records repeating 200 kinds; the indexes checked below sit either side of 4096 and
    // 8192.
    for (int k = 0; k < 9000; ++k) index += RecordNo(k % 200);
    const std::string db = Database("Large", index);
    LoadDataBase(session, db);
    ASSERT_EQ(session.tiles.size(), 9000u);
    for (int k : {0, 4095, 4096, 8191, 8192, 8999}) {
        EXPECT_EQ(session.tiles[k]->DataOffset, 1000 * (k % 200)) << k;
        EXPECT_EQ(session.tiles[k]->FileName, "/pictures/p" + std::to_string(k % 200) + ".jpg") << k;
    }
}

// Tiles stay where they were put while the list grows past many blocks; cutting the list ends
// exactly the tiles of the entries cut (the sanitizer build sees a tile ended twice or never),
// and the list grows on from there.
TEST(LoadedTileListTest, TilesKeepTheirPlaceAndTruncateEndsOnlyTheEntriesCut) {
    // Every entry with k % 7 == 3 is added empty, so null entries are mixed through the list
    // before it is cut.
    LoadedTileList tiles;
    std::vector<const TDataBaseTile*> places;
    for (int k = 0; k < 2600; ++k) {
        if (k % 7 == 3) {
            tiles.AddEmpty();
            places.push_back(nullptr);
            continue;
        }
        TDataBaseTile& tile = tiles.Add();
        // Longer than std::string's in-place buffer, so each source lives on the heap, where the
        // sanitizer sees it freed twice or not at all.
        tile.Source = "a source long enough to be kept apart from the tile " + std::to_string(k);
        places.push_back(&tile);
    }
    // A tile reset by hand before the cut must not be ended again by Truncate.
    tiles[10].reset();
    places[10] = nullptr;
    tiles.Truncate(1500);
    ASSERT_EQ(tiles.size(), 1500u);
    // While k < 1500 the entries kept by Truncate are checked against the recorded addresses; from
    // 1500 on the list grows again to 3000 entries.
    for (int k = 0; k < 3000; ++k) {
        if (k >= 1500) {
            tiles.Add().Source = "again " + std::to_string(k);
            continue;
        }
        ASSERT_EQ(tiles[k].get(), places[k]) << k;
        if (places[k] != nullptr) {
            EXPECT_EQ(tiles[k]->Source,
                      "a source long enough to be kept apart from the tile " + std::to_string(k));
        }
    }
    EXPECT_EQ(tiles[2999]->Source, "again 2999");
    // After clear the list takes new tiles from index 0 again.
    tiles.clear();
    EXPECT_TRUE(tiles.empty());
    tiles.Add().DataSize = 5;
    EXPECT_EQ(tiles[0]->DataSize, 5);
}

TEST_F(LoadedTilesTest, SaveDropsEmptyEntriesAndKeepsTheBackup) {
    const std::string original = IndexOf(7);
    const std::string db = Database("Edit", original);
    LoadDataBase(session, db);
    // Reset entries stand for tiles deleted on the edit page; the save drops them and keeps the
    // rest in order.
    session.tiles[2].reset();
    session.tiles[5].reset();
    ProgressRecorder recorder;
    SaveDataBaseIndex(session, db, recorder.Outputs());

    const std::string saved = ReadFileText(db + ".idx");
    // Five records of 562 bytes after the 30-byte header.
    ASSERT_EQ(saved.size(), 30u + 5 * 562u);
    // Only the first 22 header bytes are required to match the hand-made header.
    EXPECT_EQ(saved.substr(0, 22), HandHeader().substr(0, 22));
    EXPECT_EQ(saved.substr(30), RecordNo(0) + RecordNo(1) + RecordNo(3) + RecordNo(4) + RecordNo(6));
    // The backup holds the index exactly as it was before this save.
    EXPECT_EQ(ReadFileText(db + ".idx~"), original);
    EXPECT_EQ(ReadFileText(db + ".dat"), std::string(5000, 'd'));
    EXPECT_EQ(recorder.labels,
              (std::vector<std::string>{
                  FormatLanguageWord(session.messages, "GaugeMessages", "SaveDataBaseIndex", {}), ""}));
    EXPECT_EQ(recorder.positions.back(), 0);
    // No temporary file is left beside the three.
    EXPECT_EQ(FolderListing(folder.Path()), (std::vector<std::string>{"Edit.dat", "Edit.idx", "Edit.idx~"}));

    // The next load sees five tiles; a second save replaces the first backup.
    LoadDataBase(session, db);
    ASSERT_EQ(session.tiles.size(), 5u);
    // With every entry reset the save writes a header alone, and the backup then holds the first
    // save's index.
    for (auto& tile : session.tiles) tile.reset();
    SaveDataBaseIndex(session, db);
    EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u);
    EXPECT_EQ(ReadFileText(db + ".idx~"), saved);
    std::vector<std::string> valid;
    ListDataBases(folder.Path(), &valid, nullptr);
    // A header-only index still lists as a valid database.
    EXPECT_EQ(valid, std::vector<std::string>{"Edit"});
}

TEST_F(LoadedTilesTest, SaveLoadRoundTripKeepsEveryRecordByte) {
    IndexRecord record;
    record.DataOffset = -5;  // a damaged value travels unchanged
    record.DataSize = 77;
    record.Source = std::string(200, 's');
    record.FileName = "/\xC3\xA4/name.jpg";
    for (int i = 0; i < 48; ++i) {
        record.SquareSignature[i] = static_cast<uint8_t>(i);
        record.LandscapeSignature[i] = static_cast<uint8_t>(255 - i);
        record.PortraitSignature[i] = static_cast<uint8_t>(i * 5);
    }
    const std::vector<uint8_t> encoded = EncodeIndexRecord(record);
    const std::string index = HandHeader() + std::string(encoded.begin(), encoded.end()) + RecordNo(9);
    const std::string db = Database("Trip", index);
    LoadDataBase(session, db);
    SaveDataBaseIndex(session, db);
    // Bytes from 30 on cover both records, so every field, the negative offset included, comes
    // back as it was encoded.
    EXPECT_EQ(ReadFileText(db + ".idx").substr(30), index.substr(30));
}

TEST_F(LoadedTilesTest, SaveWithoutAnIndexPutsTheNewOneInPlace) {
    session.tiles.Add();
    session.tiles[0]->FileName = "/x.jpg";
    const std::string db = folder.File("Fresh");
    // No index exists yet, so the save writes one record and makes no backup.
    SaveDataBaseIndex(session, db);
    EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u + 562u);
    EXPECT_FALSE(std::filesystem::exists(db + ".idx~"));
}

TEST_F(LoadedTilesTest, FailedBackupLeavesTheIndexExactlyAsItWas) {
    const std::string original = IndexOf(4);
    const std::string db = Database("Stuck", original);
    // A backup name that can be neither deleted nor replaced.
    std::filesystem::create_directory(db + ".idx~");
    // The file inside keeps the folder from being removed.
    WriteFile(db + ".idx~/keep", "k");
    LoadDataBase(session, db);
    session.tiles[1].reset();
    // The error names the database in quotes, and the index is not rewritten once the backup
    // cannot be made.
    EXPECT_THAT([&] { SaveDataBaseIndex(session, db); },
                testing::ThrowsMessage<FileError>(testing::HasSubstr("\"Stuck\"")))
        << "saved without a backup";
    EXPECT_EQ(ReadFileText(db + ".idx"), original);
    EXPECT_EQ(FolderListing(folder.Path()),
              (std::vector<std::string>{"Stuck.dat", "Stuck.idx", "Stuck.idx~"}));
}

TEST_F(LoadedTilesTest, SaveWaitsForNoWriter) {
    const std::string original = IndexOf(2);
    const std::string db = Database("Busy", original);
    LoadDataBase(session, db);
    // While a LockedFile holds the data file the save throws instead of writing, touching neither
    // the index nor a backup.
    LockedFile writer(db + ".dat");
    EXPECT_THROW(SaveDataBaseIndex(session, db), FileError);
    EXPECT_EQ(ReadFileText(db + ".idx"), original);
    EXPECT_FALSE(std::filesystem::exists(db + ".idx~"));
}

// Both tiles have the same black signatures, so only the missing landscape crop of the first one
// can keep it from being matched; both matching paths, plainLoop on and off, are checked.
TEST(LoadDataBase, TilesWithoutAShapeCropAreNeverChosen) {
    testing::TestSession session;
    TempFolder folder;
    const std::string db = folder.File("Flat");
    const testing::Rgb black{0, 0, 0};
    // An earlier version stored a 12000 x 2 picture: no portrait or landscape crop, black
    // signatures. A black photograph has the same signatures and is a good tile.
    testing::AppendPictureTile(db, testing::SolidPicture(12000, 2, black), testing::UniformSignature(black),
                               "flat");
    testing::AppendPictureTile(db, testing::SolidPicture(400, 300, black), testing::UniformSignature(black),
                               "dark");
    for (bool plainLoop : {true, false}) {
        // Each load clears the list first, so every round starts with the same two tiles.
        LoadDataBase(session, db);
        ASSERT_EQ(session.tiles.size(), 2u);
        ASSERT_TRUE(session.tiles[0]);  // still listed for the edit page
        CellGrid grid = testing::EmptyGrid(4, 3);
        for (auto& column : grid)
            for (TTile& cell : column) cell.Signature = testing::UniformSignature(black);
        MatchingOptions options;
        options.seed = 3;
        options.plainLoop = plainLoop;
        // Every one of the 12 cells must take tile 1, though tile 0 stays loaded.
        const CellGrid matched = FindTiles(session, std::move(grid), 100, TileShape::Landscape, {}, options);
        for (const auto& column : matched) {
            for (const TTile& cell : column) {
                EXPECT_TRUE(cell.Found) << plainLoop;
                EXPECT_EQ(cell.TileIndex, 1) << plainLoop;
            }
        }
    }
}

}  // namespace
}  // namespace pixadra
