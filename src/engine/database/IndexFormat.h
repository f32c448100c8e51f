#pragma once
// The bytes of a tile database's index "<path>.idx": a 30-byte header and 562-byte records.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session/ColorSignature.h"
#include "support/ByteSink.h"
namespace pixadra {

constexpr int kIndexHeaderSize = 30;
constexpr int kIndexRecordSize = 562;
constexpr int kIndexStringWidth = 200;  // stored as 1 length byte + 200 bytes

struct IndexRecord {
    int64_t DataOffset = 0;
    int64_t DataSize = 0;
    PackedSignature SquareSignature{};
    PackedSignature LandscapeSignature{};
    PackedSignature PortraitSignature{};
    std::string Source;    // cut to 200 bytes when written
    std::string FileName;  // cut to 200 bytes when written
};

// The 30 header bytes with the given Created value.
std::vector<uint8_t> EncodeIndexHeader(double created);
// What the first bytes of an index say: the current format; a header of this program with
// other format numbers (an older format); or no header at all (shorter than one, or bytes that
// are no known header), which is a damaged index.
enum class IndexHeaderKind { kValid, kOlderFormat, kDamaged };
IndexHeaderKind ClassifyIndexHeader(const uint8_t* header, std::size_t size);
// True when bytes 0..13 are 13 "MIDXDATHEADER" (Version fields not looked at).
bool HasIndexMagic(const uint8_t* header, std::size_t size);
// Magic right and both versions 1.
bool IsValidIndexHeader(const uint8_t* header, std::size_t size);

// A text as a record stores it: its first 200 bytes at most, never half a UTF-8 character.
std::string StoredIndexText(const std::string& text);
std::vector<uint8_t> EncodeIndexRecord(const IndexRecord& record);  // 562 bytes
IndexRecord DecodeIndexRecord(const uint8_t* bytes);                // 562 bytes

// The fields of a record read where its 562 bytes lie, for loading many records without a
// copy of each. The texts point into the bytes.
struct IndexRecordView {
    const uint8_t* bytes;
    int64_t DataOffset() const;
    int64_t DataSize() const;
    const uint8_t* SquareSignature() const;  // 48 bytes each
    const uint8_t* LandscapeSignature() const;
    const uint8_t* PortraitSignature() const;
    std::string_view Source() const;
    std::string_view FileName() const;
};

// Appends one header (Created = now) to the sink.
void WriteIndexHeader(ByteSink& sink);
}  // namespace pixadra
