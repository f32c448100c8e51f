/*
 * Tests the tile database: a ".idx" index of a 30-byte header followed by 562-byte records, and a
 * ".dat" file of the tiles' JPEG streams one after another. The header and record codecs are
 * checked byte for byte against hand-built bytes. AppendTile is checked for creating both files,
 * locking the data file and capping its size. The AppendTile tests also cover taking back
 * half-done writes, placing new records after the last whole one and refusing a damaged index or a
 * data file too short for its index. Full disks are simulated by a file-size limit in a forked
 * child. ReadTileJpeg and DecodeTile range checks, ListDataBases, SortStrings and
 * CleanDataBaseName are covered as well.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "common/FileSizeLimit.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "engine/IndexBytes.h"
#include "engine/database/DamagedTile.h"
#include "engine/database/DataFile.h"
#include "engine/database/DatabaseList.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/TileDecoding.h"
#include "support/Collation.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/LockedFile.h"
#include "support/SystemInfo.h"

namespace pixadra {
namespace {

using testing::HandHeader;
using testing::HandRecord;
using testing::HandSignature;
using testing::ReadFileText;
using testing::TempFolder;
using testing::WriteFile;

// 48 bytes, one per sub-cell and colour. Different bases keep the three signatures of a record
// apart.
PackedSignature Packed(uint8_t base) {
    PackedSignature packed{};
    for (int i = 0; i < 48; ++i) packed[i] = static_cast<uint8_t>(base + i);
    return packed;
}

// Offset and size keep their defaults; the AppendTile tests expect the stored values to come from
// the data file.
IndexRecord SampleRecord(const std::string& source, const std::string& fileName) {
    IndexRecord record;
    record.SquareSignature = Packed(0);
    record.LandscapeSignature = Packed(100);
    record.PortraitSignature = Packed(200);
    record.Source = source;
    record.FileName = fileName;
    return record;
}

std::vector<uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The creation time is the double in the header's last 8 bytes, 22 to 29, read in the machine's
// byte order.
double CreatedOf(const std::string& index) {
    double created = 0;
    std::memcpy(&created, index.data() + 22, 8);
    return created;
}

TEST(IndexFormat, HeaderIsThirtyBytesAsSpelledOut) {
    // EncodeIndexHeader must match a hand-built header with both format numbers 1 and the given
    // day count.
    const std::vector<uint8_t> header = EncodeIndexHeader(45123.75);
    EXPECT_EQ(header, Bytes(HandHeader(1, 1, 45123.75)));
    EXPECT_TRUE(IsValidIndexHeader(header.data(), header.size()));
}

TEST(IndexFormat, HeaderChecks) {
    struct Case {
        const char* what;
        std::string bytes;
        bool magic;
        bool valid;
    };
    // Changing the letter at byte 1, or setting byte 0 to 12, breaks the magic itself. Other
    // format numbers keep the magic but make the header invalid.
    std::string lowerMagic = HandHeader();
    lowerMagic[1] = 'm';
    std::string wrongLength = HandHeader();
    wrongLength[0] = 12;
    const Case cases[] = {
        {"current", HandHeader(1, 1, 1.0), true, true},
        {"Version1 2", HandHeader(2, 1), true, false},
        {"Version2 2", HandHeader(1, 2), true, false},
        {"lower-case letter", lowerMagic, false, false},
        {"length byte 12", wrongLength, false, false},
        {"cut after the magic", HandHeader().substr(0, 14), true, false},
        {"cut inside the magic", HandHeader().substr(0, 10), false, false},
        {"empty", "", false, false},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.bytes.data());
        EXPECT_EQ(HasIndexMagic(p, c.bytes.size()), c.magic) << c.what;
        EXPECT_EQ(IsValidIndexHeader(p, c.bytes.size()), c.valid) << c.what;
    }
}

TEST(IndexFormat, RecordFieldsAtTheirOffsets) {
    IndexRecord record = SampleRecord("Holiday at sea", "/pictures/beach.jpg");
    record.DataOffset = 123456;
    record.DataSize = 7890;
    const std::string expected = HandRecord(123456, 7890, HandSignature(0), HandSignature(100),
                                            HandSignature(200), "Holiday at sea", "/pictures/beach.jpg");
    // 562 bytes: 8 for the offset, 8 for the size, 3 x 48 signature bytes up to byte 159, then a
    // length byte at 160 and 200 source bytes, and a length byte at 361 and 200 file-name bytes.
    ASSERT_EQ(expected.size(), 562u);
    EXPECT_EQ(EncodeIndexRecord(record), Bytes(expected));

    const IndexRecord back = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(expected.data()));
    EXPECT_EQ(back.DataOffset, 123456);
    EXPECT_EQ(back.DataSize, 7890);
    EXPECT_EQ(back.SquareSignature, Packed(0));
    EXPECT_EQ(back.LandscapeSignature, Packed(100));
    EXPECT_EQ(back.PortraitSignature, Packed(200));
    EXPECT_EQ(back.Source, "Holiday at sea");
    EXPECT_EQ(back.FileName, "/pictures/beach.jpg");
}

TEST(IndexFormat, OffsetsAreWrittenAsSignExtendedThirtyTwoBitValues) {
    struct Case {
        int64_t value;
        uint64_t stored;
    };
    // Each value keeps only its low 32 bits, read as signed and extended to 8 bytes. 2147483648
    // has low bits 0x80000000, which is negative, so it is stored as 0xFFFFFFFF80000000.
    const Case cases[] = {
        {0, 0},
        {2147483647, 0x7FFFFFFFull},
        {2147483648, 0xFFFFFFFF80000000ull},  // only the low 32 bits survive
        {int64_t{0x100000010}, 0x10},         // high half dropped
        {-1, 0xFFFFFFFFFFFFFFFFull},
    };
    for (const Case& c : cases) {
        IndexRecord record;
        record.DataOffset = c.value;
        record.DataSize = c.value;
        const std::vector<uint8_t> bytes = EncodeIndexRecord(record);
        uint64_t offset = 0, size = 0;
        // Rebuilds the two little-endian 8-byte fields at bytes 0 and 8, starting from the most
        // significant byte.
        for (int i = 7; i >= 0; --i) {
            offset = (offset << 8) | bytes[i];
            size = (size << 8) | bytes[8 + i];
        }
        EXPECT_EQ(offset, c.stored) << c.value;
        EXPECT_EQ(size, c.stored) << c.value;
    }
}

TEST(IndexFormat, LongTextsAreCutToTwoHundredBytesWithoutSplittingACharacter) {
    const std::string a199(199, 'a');
    const std::string umlaut = "\xC3\xA4";  // ä, two bytes
    struct Case {
        const char* what;
        std::string text;
        std::string stored;
    };
    // Both texts are cut to 200 bytes. A UTF-8 character that would cross the limit is dropped
    // whole, so 199 a's plus the 2-byte ä keep only the a's. Bytes that are not UTF-8 are cut at
    // exactly 200.
    const Case cases[] = {
        {"200 bytes", std::string(200, 'x'), std::string(200, 'x')},
        {"201 bytes", std::string(201, 'x'), std::string(200, 'x')},
        {"character across the limit", a199 + umlaut + "b", a199},
        {"character ending at the limit", std::string(198, 'a') + umlaut + "b",
         std::string(198, 'a') + umlaut},
        {"not UTF-8: cut at the byte", std::string(199, 'a') + "\xE4\xE4", std::string(199, 'a') + "\xE4"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        const IndexRecord record = SampleRecord(c.text, c.text);
        const std::vector<uint8_t> bytes = EncodeIndexRecord(record);
        const std::string expected =
            HandRecord(0, 0, HandSignature(0), HandSignature(100), HandSignature(200), c.stored, c.stored);
        EXPECT_EQ(bytes, Bytes(expected)) << c.what;
    }
}

TEST(IndexFormat, DamagedLengthByteStaysInsideItsField) {
    std::string bytes =
        HandRecord(0, 0, HandSignature(0), HandSignature(100), HandSignature(200), "src", "name");
    // Length bytes of 255 and 201 both exceed the 200-byte fields at 161 and 362. The decoded
    // texts are held to 200 bytes rather than reading into what follows.
    bytes[160] = static_cast<char>(255);
    bytes[361] = static_cast<char>(201);
    const IndexRecord record = DecodeIndexRecord(reinterpret_cast<const uint8_t*>(bytes.data()));
    EXPECT_EQ(record.Source.size(), 200u);
    EXPECT_EQ(record.Source.substr(0, 3), "src");
    EXPECT_EQ(record.FileName.size(), 200u);
}

// Runs `append` in a child whose files may not grow past `limit` bytes (as on a full disk);
// true when it failed with a FileError there.
template <class Append>
bool FailsWithFileSizeLimit(rlim_t limit, Append append) {
    const pid_t child = ::fork();
    if (child == 0) {
        const testing::FileSizeLimit fileSize(limit);
        try {
            append();
        } catch (const FileError&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
    return WEXITSTATUS(status) == 3;
}

TEST(AppendTile, FirstTilesCreateBothFilesByteForByte) {
    TempFolder folder;
    const std::string db = folder.File("Tiles");
    // The stored time must fall between the clock read before and after the append, allowing 1e-6
    // days.
    const double before = LocalDateTimeAsDays();
    AppendTile(db, Bytes("JPEG-ONE"), SampleRecord("first source", "/p/one.jpg"));
    const double after = LocalDateTimeAsDays();

    const std::string firstIndex = ReadFileText(db + ".idx");
    ASSERT_EQ(firstIndex.size(), 30u + 562u);
    EXPECT_GE(CreatedOf(firstIndex), before - 1e-6);
    EXPECT_LE(CreatedOf(firstIndex), after + 1e-6);
    // The header is rebuilt with the stored time so the whole index can be compared byte for byte.
    const std::string header = HandHeader(1, 1, CreatedOf(firstIndex));
    const std::string record0 = HandRecord(0, 8, HandSignature(0), HandSignature(100), HandSignature(200),
                                           "first source", "/p/one.jpg");
    EXPECT_EQ(firstIndex, header + record0);

    // The second record starts at 8, the length of "JPEG-ONE", and is 10 bytes long.
    AppendTile(db, Bytes("JPEG-TWO!!"), SampleRecord("", "/p/two.png"));
    const std::string record1 =
        HandRecord(8, 10, HandSignature(0), HandSignature(100), HandSignature(200), "", "/p/two.png");
    EXPECT_EQ(ReadFileText(db + ".idx"), header + record0 + record1);  // no second header
    EXPECT_EQ(ReadFileText(db + ".dat"), "JPEG-ONEJPEG-TWO!!");
}

TEST(AppendTile, AnExistingIndexNeverGetsAHeaderAfterwards) {
    TempFolder folder;
    const std::string db = folder.File("old");
    // 40 bytes without a valid header are kept as they are. The record follows them with offset 3,
    // the size of the existing data file "xyz".
    const std::string oldIndex(40, 'o');
    WriteFile(db + ".idx", oldIndex);
    WriteFile(db + ".dat", "xyz");
    AppendTile(db, Bytes("J"), SampleRecord("s", "f"));
    EXPECT_EQ(ReadFileText(db + ".idx"), oldIndex + HandRecord(3, 1, HandSignature(0), HandSignature(100),
                                                               HandSignature(200), "s", "f"));
}

TEST(AppendTile, RefusesATileThatWouldCarryTheDataFilePastTwoGigabytes) {
    struct Case {
        int64_t existing;
        std::size_t tile;
        bool accepted;
    };
    // A tile that brings the data file exactly to kMaxDataFileSize is accepted; one byte more is
    // refused. The refusal names the database in quotes and creates no index.
    const Case cases[] = {
        {kMaxDataFileSize - 10, 10, true},
        {kMaxDataFileSize - 10, 11, false},
        {kMaxDataFileSize, 1, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string db = folder.File("Big");
        {
            // A sparse file: the size is what counts, not the blocks.
            const int fd = ::open((db + ".dat").c_str(), O_WRONLY | O_CREAT, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::ftruncate(fd, c.existing), 0);
            ::close(fd);
        }
        const std::vector<uint8_t> jpeg(c.tile, 0xAB);
        if (c.accepted) {
            AppendTile(db, jpeg, SampleRecord("s", "f"));
            EXPECT_EQ(FileSize(db + ".dat"), c.existing + static_cast<int64_t>(c.tile));
            EXPECT_EQ(FileSize(db + ".idx"), 30 + 562);
        } else {
            EXPECT_THAT([&] { AppendTile(db, jpeg, SampleRecord("s", "f")); },
                        testing::ThrowsMessage<SizeError>(testing::HasSubstr("\"Big\"")))
                << "accepted a tile at " << c.existing;
            EXPECT_EQ(FileSize(db + ".dat"), c.existing);
            EXPECT_FALSE(FileExists(db + ".idx"));
        }
    }
}

TEST(AppendTile, ASecondWriterGetsAClearErrorAndChangesNothing) {
    TempFolder folder;
    const std::string db = folder.File("Shared");
    AppendTile(db, Bytes("first"), SampleRecord("s", "f"));
    const std::string index = ReadFileText(db + ".idx");
    {
        // flock locks belong to the open file description, so this holder conflicts like
        // another process would.
        LockedFile holder(db + ".dat");
        EXPECT_THAT([&] { AppendTile(db, Bytes("second"), SampleRecord("s", "g")); },
                    testing::ThrowsMessage<FileError>(testing::HasSubstr("another process")))
            << "appended while the data file was locked";
    }
    EXPECT_EQ(ReadFileText(db + ".dat"), "first");
    EXPECT_EQ(ReadFileText(db + ".idx"), index);

    // A writer in another process.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        LockedFile holder(db + ".dat");
        char c = 1;
        (void)!::write(ready[1], &c, 1);
        ::sleep(2);
        ::_exit(0);
    }
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    EXPECT_THROW(AppendTile(db, Bytes("third"), SampleRecord("s", "h")), FileError);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(ReadFileText(db + ".dat"), "first");
    // With the child gone its lock is released and appending works again.
    AppendTile(db, Bytes("fourth"), SampleRecord("s", "i"));  // free again
    EXPECT_EQ(ReadFileText(db + ".dat"), "firstfourth");
}

TEST(ReadTileJpeg, ReadsInsideTheFileAndRefusesEverythingElse) {
    TempFolder folder;
    const std::string db = folder.File("Read");
    WriteFile(db + ".dat", "0123456789");
    struct Case {
        int32_t offset;
        int32_t size;
        const char* bytes;  // null: refused
    };
    // Only a range with offset ≥ 0, size > 0 and end ≤ 10 is read. Size 0, a range ending at 11,
    // negative values and the largest 32-bit offset are all refused. The message names the
    // database and the offset.
    const Case cases[] = {
        {0, 10, "0123456789"}, {3, 4, "3456"},   {10, 0, nullptr}, {9, 2, nullptr},
        {-1, 2, nullptr},      {2, -1, nullptr}, {11, 0, nullptr}, {2147483647, 1, nullptr},
    };
    for (const Case& c : cases) {
        if (c.bytes) {
            EXPECT_EQ(ReadTileJpeg(db, c.offset, c.size), Bytes(c.bytes)) << c.offset << "," << c.size;
            continue;
        }
        EXPECT_THAT([&] { ReadTileJpeg(db, c.offset, c.size); },
                    testing::ThrowsMessage<FileError>(testing::AllOf(
                        testing::HasSubstr("\"Read\""), testing::HasSubstr(std::to_string(c.offset)))))
            << "read " << c.offset << "," << c.size;
    }
}

TEST(ReadTileJpeg, ATileOfNoBytesIsADamagedRecordNotAnEmptyFile) {
    TempFolder folder;
    const std::string db = folder.File("Zero");
    WriteFile(db + ".dat", "0123456789");
    // A size of 0 is reported as a damaged record at offset 3, never as an empty file, and
    // DecodeTile gives the same message.
    const auto message = testing::ThrowsMessage<PixadraError>(
        testing::AllOf(testing::HasSubstr("\"Zero\""), testing::HasSubstr("offset 3"),
                       testing::HasSubstr("size of 0 bytes"), ::testing::Not(testing::HasSubstr("empty"))));
    EXPECT_THAT([&] { ReadTileJpeg(db, 3, 0); }, message);
    EXPECT_THAT([&] { DecodeTile(db, 3, 0, kDefaultPictureCeiling); }, message);
}

TEST(AppendTile, AFailedIndexWriteTakesBackItsPartialRecord) {
    TempFolder folder;
    const std::string db = folder.File("Full");
    AppendTile(db, Bytes("first"), SampleRecord("s", "f"));
    const std::string index = ReadFileText(db + ".idx");
    // Files may not grow past 700 bytes: the JPEG fits, the record does not.
    EXPECT_TRUE(
        FailsWithFileSizeLimit(700, [&] { AppendTile(db, Bytes("second"), SampleRecord("s", "g")); }));
    EXPECT_EQ(ReadFileText(db + ".idx"), index);
    // The tile's bytes are taken back from the data file too, so retries do not pile up.
    EXPECT_EQ(ReadFileText(db + ".dat"), "first");
    // The next tile's record lands where it belongs.
    AppendTile(db, Bytes("third"), SampleRecord("s", "h"));
    EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u + 2 * 562u);
    // The record written after the failure has offset 5 and size 5: "third" starts where the
    // taken-back "second" began.
    EXPECT_EQ(ReadFileText(db + ".idx").substr(30 + 562, 16),
              HandRecord(5, 5, "", "", "", "", "").substr(0, 16));
    EXPECT_EQ(ReadFileText(db + ".dat"), "firstthird");
}

TEST(AppendTile, AFailedFirstTileLeavesNoDatabase) {
    struct Case {
        const char* what;
        rlim_t limit;
    };
    // The tile is 100 bytes; the new index is 30 + 562.
    const Case cases[] = {{"data file full", 50}, {"index does not fit", 300}, {"record does not fit", 591}};
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string db = folder.File("New");
        EXPECT_TRUE(FailsWithFileSizeLimit(c.limit, [&] {
            AppendTile(db, std::vector<uint8_t>(100, 'j'), SampleRecord("s", "f"));
        })) << c.what;
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << c.what;
        std::vector<std::string> valid, old;
        ListDataBases(folder.Path(), &valid, &old);
        EXPECT_TRUE(valid.empty() && old.empty()) << c.what;

        // The next add makes a whole database.
        AppendTile(db, Bytes("JPEG"), SampleRecord("s", "f"));
        EXPECT_EQ(ReadFileText(db + ".idx").size(), 30u + 562u) << c.what;
        EXPECT_EQ(ReadFileText(db + ".dat"), "JPEG") << c.what;
    }
}

TEST(AppendTile, NewRecordsFollowTheLastWholeRecord) {
    const std::string record0 =
        HandRecord(0, 5, HandSignature(0), HandSignature(100), HandSignature(200), "s", "f");
    const std::string record1 =
        HandRecord(5, 3, HandSignature(0), HandSignature(100), HandSignature(200), "s", "g");
    // A trailing partial record of any length, including none, is overwritten. The new record's
    // offset is 8, the data file's length.
    for (std::size_t partial : {std::size_t{0}, std::size_t{1}, std::size_t{100}, std::size_t{561}}) {
        TempFolder folder;
        const std::string db = folder.File("Cut");
        WriteFile(db + ".idx", HandHeader() + record0 + record1.substr(0, partial));
        WriteFile(db + ".dat", "firstsec");
        AppendTile(db, Bytes("third"), SampleRecord("s", "g"));
        EXPECT_EQ(ReadFileText(db + ".idx"),
                  HandHeader() + record0 +
                      HandRecord(8, 5, HandSignature(0), HandSignature(100), HandSignature(200), "s", "g"))
            << partial << " bytes of a record";
    }
}

TEST(AppendTile, AnIndexShorterThanItsHeaderIsRefusedAsDamaged) {
    TempFolder folder;
    const std::string db = folder.File("Short");
    WriteFile(db + ".idx", HandHeader().substr(0, 20));
    WriteFile(db + ".dat", "abc");
    // An index shorter than its 30-byte header is refused as damaged and named; neither file is
    // touched.
    EXPECT_THAT([&] { AppendTile(db, Bytes("JPEG"), SampleRecord("s", "f")); },
                testing::ThrowsMessage<FileError>(
                    testing::AllOf(testing::HasSubstr("damaged"), testing::HasSubstr("\"Short\""))))
        << "appended to a damaged index";
    EXPECT_EQ(ReadFileText(db + ".idx"), HandHeader().substr(0, 20));
    EXPECT_EQ(ReadFileText(db + ".dat"), "abc");
}

TEST(AppendTile, ADataFileThatEndsBeforeTheIndexsTilesIsRefusedAndBothStayAsTheyWere) {
    // Three tiles: "first", "sec" and "thrd" end at bytes 5, 8 and 12 of the data file.
    const std::string index =
        HandHeader() + HandRecord(0, 5, HandSignature(0), HandSignature(100), HandSignature(200), "s", "a") +
        HandRecord(5, 3, HandSignature(0), HandSignature(100), HandSignature(200), "s", "b") +
        HandRecord(8, 4, HandSignature(0), HandSignature(100), HandSignature(200), "s", "c");
    struct Case {
        const char* what;
        const char* data;  // null: no data file
        std::vector<std::string> inMessage;
    };
    // The message gives where the data file ends and which tile numbers lie past it, in the range
    // 0 to 2. A missing data file is reported with the number of tiles the index lists.
    const Case cases[] = {
        {"cut inside the last tile",
         "firstsecth",
         {"\"Cut\"", "ends at byte 10", "tile 2 (of 0 to 2)",
          "that tile on the page \"Datenbank bearbeiten\""}},
        {"cut before the last two",
         "firstse",
         {"\"Cut\"", "ends at byte 7", "tiles 1 to 2 (of 0 to 2)", "those tiles"}},
        {"emptied", "", {"\"Cut\"", "ends at byte 0", "tiles 0 to 2 (of 0 to 2)"}},
        {"gone", nullptr, {"\"Cut\"", "is missing", "lists 3 tiles"}},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string db = folder.File("Cut");
        WriteFile(db + ".idx", index);
        if (c.data) WriteFile(db + ".dat", c.data);
        std::string message;
        try {
            AppendTile(db, Bytes("new"), SampleRecord("s", "d"));
        } catch (const FileError& error) {
            message = error.what();
        }
        for (const std::string& words : c.inMessage) {
            EXPECT_NE(message.find(words), std::string::npos) << c.what << ": " << message;
        }
        EXPECT_EQ(ReadFileText(db + ".idx"), index) << c.what;
        if (c.data) {
            EXPECT_EQ(ReadFileText(db + ".dat"), c.data) << c.what;
        } else {
            EXPECT_FALSE(FileExists(db + ".dat")) << c.what;
        }
    }

    // Bytes after the last tile's data (the streams of tiles deleted since) are no damage.
    TempFolder folder;
    const std::string db = folder.File("Longer");
    WriteFile(db + ".idx", index);
    WriteFile(db + ".dat", "firstsecthrdgone");
    AppendTile(db, Bytes("new"), SampleRecord("s", "d"));
    // Data past the last tile is kept. The new tile is added after it, so its record has offset
    // 16, the data file's length.
    EXPECT_EQ(ReadFileText(db + ".idx").substr(30 + 3 * 562, 16),
              HandRecord(16, 3, "", "", "", "", "").substr(0, 16));
}

TEST(DecodeTile, BrokenStreamNamesTheDatabaseAndTheTile) {
    TempFolder folder;
    const std::string db = folder.File("Broken");
    WriteFile(db + ".dat", "0123456789 not a JPEG stream");
    // The 20 bytes from offset 4 lie inside the 28-byte file but are not a JPEG, giving
    // DamagedTileError. Offset 20 with size 20 ends past the file and gives a plain FileError.
    EXPECT_THAT([&] { DecodeTile(db, 4, 20, kDefaultPictureCeiling); },
                testing::ThrowsMessage<DamagedTileError>(
                    testing::AllOf(testing::HasSubstr("\"Broken\""), testing::HasSubstr("offset 4"))))
        << "decoded garbage";
    EXPECT_THROW(DecodeTile(db, 20, 20, kDefaultPictureCeiling), FileError);
}

TEST(ReadTileJpeg, MissingDataFileIsAnErrorAndCreatesNothing) {
    TempFolder folder;
    EXPECT_THROW(ReadTileJpeg(folder.File("Gone"), 0, 1), FileError);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST(ListDataBases, SortsValidAndOldDatabasesApart) {
    TempFolder folder;
    const std::string valid = HandHeader();
    struct Entry {
        const char* name;
        std::string index;  // empty with dat=false...: see flags
        bool hasIndex;
        bool hasData;
    };
    // Valid needs a data file and a valid header, and record bytes after it do not matter. An
    // index whose magic has other format numbers is old. An index without the magic is damaged. A
    // database lacking either file appears in no list, and other files and the folder named
    // "folder.dat" are ignored.
    const Entry entries[] = {
        {"gamma", valid, true, true},
        {"alpha", valid + std::string(562 * 2 + 100, 'r'), true, true},
        {"Beta", valid, true, true},
        {"version2", HandHeader(1, 2), true, true},
        {"version1", HandHeader(2, 1), true, true},
        {"short", valid.substr(0, 20), true, true},
        {"empty", "", true, true},
        {"Zulu", std::string(30, 'z'), true, true},
        {"dataOnly", "", false, true},
        {"indexOnly", valid, true, false},
    };
    for (const Entry& e : entries) {
        if (e.hasIndex) WriteFile(folder.File(std::string(e.name) + ".idx"), e.index);
        if (e.hasData) WriteFile(folder.File(std::string(e.name) + ".dat"), "d");
    }
    WriteFile(folder.File("notes.txt"), "x");
    std::filesystem::create_directory(folder.File("folder.dat"));

    // Each list starts with a stale entry to show the call replaces the lists' contents.
    std::vector<std::string> validList{"stale"}, oldList{"stale"}, damagedList{"stale"};
    // The folder path is passed once without its last character and later in full; both calls give
    // the same lists.
    ListDataBases(folder.Path().substr(0, folder.Path().size() - 1), &validList, &oldList, &damagedList);
    EXPECT_EQ(validList, (std::vector<std::string>{"alpha", "Beta", "gamma"}));
    // Other format numbers behind the header are an older format; no header at all is damage.
    EXPECT_EQ(oldList, (std::vector<std::string>{"version1", "version2"}));
    EXPECT_EQ(damagedList, (std::vector<std::string>{"empty", "short", "Zulu"}));

    // A null list is skipped, and the lists that are asked for come out the same.
    std::vector<std::string> onlyValid;
    ListDataBases(folder.Path(), &onlyValid, nullptr);
    EXPECT_EQ(onlyValid, validList);
    std::vector<std::string> onlyOld;
    ListDataBases(folder.Path(), nullptr, &onlyOld);
    EXPECT_EQ(onlyOld, oldList);
    std::vector<std::string> onlyDamaged;
    ListDataBases(folder.Path(), nullptr, nullptr, &onlyDamaged);
    EXPECT_EQ(onlyDamaged, damagedList);
}

TEST(ListDataBases, MissingFolderGivesEmptyLists) {
    std::vector<std::string> valid{"x"}, old{"y"};
    ListDataBases("/nonexistent-pixadra-folder/", &valid, &old);
    EXPECT_TRUE(valid.empty());
    EXPECT_TRUE(old.empty());
}

TEST(SortStrings, CaseInsensitiveAscending) {
    struct Case {
        std::vector<std::string> input;
        std::vector<std::string> sorted;
    };
    const Case cases[] = {
        {{"gamma", "Beta", "alpha"}, {"alpha", "Beta", "gamma"}},
        {{"b", "B", "a", "A"}, {"A", "a", "B", "b"}},  // equal ignoring case: byte order decides
        {{"Tiles 10", "tiles 1", "Tiles 2"}, {"tiles 1", "Tiles 10", "Tiles 2"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> list = c.input;
        SortStrings(list);
        EXPECT_EQ(list, c.sorted);
    }
}

TEST(CleanDataBaseName, DropsOnlyTheNineForbiddenCharacters) {
    struct Case {
        const char* name;
        const char* clean;
    };
    const Case cases[] = {
        {"My Tiles v1.2", "My Tiles v1.2"},
        {"a\\b/c:d*e?f\"g<h>i|j", "abcdefghij"},
        {"\\/:*?\"<>|", ""},
        {"  spaced . dots  ", "  spaced . dots  "},
        {"Fotos \xC3\xA4lter", "Fotos \xC3\xA4lter"},
    };
    for (const Case& c : cases) EXPECT_EQ(CleanDataBaseName(c.name), c.clean) << c.name;
}

}  // namespace
}  // namespace pixadra
