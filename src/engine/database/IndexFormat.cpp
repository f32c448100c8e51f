// Byte layout of the index file: a 30-byte header and 562-byte records, little-endian.
#include "engine/database/IndexFormat.h"

#include <algorithm>
#include <cstring>

#include "support/ByteOrder.h"
#include "support/SystemInfo.h"
#include "support/Text.h"
namespace pixadra {
namespace {

// The magic is stored without its terminating zero: header byte 0 holds kMagicLength and bytes
// 1..13 the 13 characters, which HasIndexMagic compares byte for byte.
constexpr char kMagic[] = "MIDXDATHEADER";
constexpr int kMagicLength = 13;

// Record field offsets.
constexpr int kOffsetField = 0;
// Each signature field is 48 bytes wide (16, 64, 112, 160), and each text field takes 1 +
// kIndexStringWidth bytes, so 160 + 201 = 361 and 361 + 201 = 562 = kIndexRecordSize.
constexpr int kSizeField = 8;
constexpr int kSquareField = 16;
constexpr int kLandscapeField = 64;
constexpr int kPortraitField = 112;
constexpr int kSourceField = 160;
constexpr int kFileNameField = 361;

// Offsets and sizes are 32-bit values stored as their 64-bit sign extension.
uint64_t SignExtended(int64_t value) {
    // Keeps only the low 32 bits, then widens by sign: 2147483648 becomes int32 -2147483648 and is
    // stored as 0xFFFFFFFF80000000; 100 stays 100.
    return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value)));
}

// One length byte and 200 character bytes, zeros after the text.
void PutString(uint8_t* p, const std::string& text) {
    // No padding is written here: the caller's record buffer starts all zero, so the bytes after
    // the text stay zero. The cut text is at most 200 bytes, so its length fits the single length
    // byte.
    const std::string cut = StoredIndexText(text);
    p[0] = static_cast<uint8_t>(cut.size());
    std::memcpy(p + 1, cut.data(), cut.size());
}

std::string_view GetString(const uint8_t* p) {
    // A damaged length byte above 200 must not reach into the next field.
    const std::size_t length = std::min<std::size_t>(p[0], kIndexStringWidth);
    // The view points into the record's bytes and is valid only while they are.
    return {reinterpret_cast<const char*>(p + 1), length};
}

}  // namespace

std::string StoredIndexText(const std::string& text) {
    return CutUtf8(text, kIndexStringWidth);
}

std::vector<uint8_t> EncodeIndexHeader(double created) {
    std::vector<uint8_t> bytes(kIndexHeaderSize, 0);
    // Layout: length byte, magic at 1..13, two 32-bit version fields at 14 and 18 (both 1), and
    // the Created double's raw bits at 22..29, for 30 bytes in all.
    bytes[0] = kMagicLength;
    std::memcpy(bytes.data() + 1, kMagic, kMagicLength);
    PutLE32(bytes.data() + 14, 1);
    PutLE32(bytes.data() + 18, 1);
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof created);
    std::memcpy(&bits, &created, sizeof bits);
    PutLE64(bytes.data() + 22, bits);
    return bytes;
}

bool HasIndexMagic(const uint8_t* header, std::size_t size) {
    // The size test comes first, so a short buffer is never read past its end.
    return size >= 1 + kMagicLength && header[0] == kMagicLength &&
           std::memcmp(header + 1, kMagic, kMagicLength) == 0;
}

bool IsValidIndexHeader(const uint8_t* header, std::size_t size) {
    return size >= static_cast<std::size_t>(kIndexHeaderSize) && HasIndexMagic(header, size) &&
           GetLE32(header + 14) == 1 && GetLE32(header + 18) == 1;
}

IndexHeaderKind ClassifyIndexHeader(const uint8_t* header, std::size_t size) {
    // Order matters: without the full header or the magic the index is damaged; with both, the
    // version fields decide between valid and older format.
    if (size < static_cast<std::size_t>(kIndexHeaderSize) || !HasIndexMagic(header, size)) {
        return IndexHeaderKind::kDamaged;
    }
    return IsValidIndexHeader(header, size) ? IndexHeaderKind::kValid : IndexHeaderKind::kOlderFormat;
}

std::vector<uint8_t> EncodeIndexRecord(const IndexRecord& record) {
    std::vector<uint8_t> bytes(kIndexRecordSize, 0);
    uint8_t* p = bytes.data();
    // Offsets and sizes live as 32-bit values; the 64-bit fields hold their sign extension.
    PutLE64(p + kOffsetField, SignExtended(record.DataOffset));
    PutLE64(p + kSizeField, SignExtended(record.DataSize));
    std::memcpy(p + kSquareField, record.SquareSignature.data(), 48);
    std::memcpy(p + kLandscapeField, record.LandscapeSignature.data(), 48);
    std::memcpy(p + kPortraitField, record.PortraitSignature.data(), 48);
    PutString(p + kSourceField, record.Source);
    PutString(p + kFileNameField, record.FileName);
    return bytes;
}

IndexRecord DecodeIndexRecord(const uint8_t* bytes) {
    const IndexRecordView view{bytes};
    IndexRecord record;
    // The stored 64-bit values are taken as they are, so a sign-extended offset decodes as a
    // negative number.
    record.DataOffset = view.DataOffset();
    record.DataSize = view.DataSize();
    std::memcpy(record.SquareSignature.data(), view.SquareSignature(), 48);
    std::memcpy(record.LandscapeSignature.data(), view.LandscapeSignature(), 48);
    std::memcpy(record.PortraitSignature.data(), view.PortraitSignature(), 48);
    // The text is copied out of the view, so the record outlives the bytes it was read from.
    record.Source = view.Source();
    record.FileName = view.FileName();
    return record;
}

int64_t IndexRecordView::DataOffset() const {
    return static_cast<int64_t>(GetLE64(bytes + kOffsetField));
}

int64_t IndexRecordView::DataSize() const {
    return static_cast<int64_t>(GetLE64(bytes + kSizeField));
}

const uint8_t* IndexRecordView::SquareSignature() const {
    return bytes + kSquareField;
}

const uint8_t* IndexRecordView::LandscapeSignature() const {
    return bytes + kLandscapeField;
}

const uint8_t* IndexRecordView::PortraitSignature() const {
    return bytes + kPortraitField;
}

std::string_view IndexRecordView::Source() const {
    return GetString(bytes + kSourceField);
}

std::string_view IndexRecordView::FileName() const {
    return GetString(bytes + kFileNameField);
}

void WriteIndexHeader(ByteSink& sink) {
    const std::vector<uint8_t> header = EncodeIndexHeader(LocalDateTimeAsDays());
    sink.Write(header.data(), header.size());
}

}  // namespace pixadra
