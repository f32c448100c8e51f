/*
 * A LosslessCopyWriter takes the mosaic's rows as a RowConsumer and streams them into a quickly
 * compressed PNG, "pending.png", inside "<cache>/lossless/". Publish then fingerprints the
 * finished mosaic file, closes the PNG with a text chunk of the mosaic's XXH3-128 hash, gives it
 * the fingerprint's name and trims the older copies. FindLosslessCopy computes the same
 * fingerprint again and accepts a copy only when that name exists and the file's last bytes equal
 * the closing chunk built from the hash. Any failure inside the writer drops the PNG and leaves
 * made_ false, so rows first, then Publish once the mosaic file is complete, is the only order
 * that yields a copy.
 */
#include "engine/crossfade/LosslessCopy.h"

#include <sys/stat.h>
#include <xxhash.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/PngRowWriter.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr char kPrefix[] = "mosaic-";
constexpr int kCompressionLevel = 1;  // a copy is read soon and thrown away; speed wins

// Example: "/home/u/.cache" and "/home/u/.cache/" both give "/home/u/.cache/lossless/"; an empty
// folder gives "lossless/", which is never written or searched because the constructor and
// FindLosslessCopy stop on an empty cache folder first.
std::string CopyFolder(const std::string& cacheFolder) {
    return cacheFolder + (cacheFolder.empty() || cacheFolder.back() == '/' ? "" : "/") + "lossless/";
}

// The copy's last chunks: the XXH3-128 of the mosaic's bytes as a text, then the end. A copy
// is used only when it ends so: one put under another mosaic's name, or written by a version
// that did not store the hash, is not.
constexpr char kHashKeyword[] = "Mosaic XXH3-128";

struct Fingerprint {
    std::string name;  // "mosaic-SIZE-CRC32-ADLER32.png"; empty when the mosaic cannot be read
    std::string hash;  // 32 hexadecimal digits
};

// Reads the whole mosaic once in 1 MiB pieces, feeding each piece to CRC-32, Adler-32 and XXH3-128
// together, while offset ends as the byte count. A file of 5,000,000 bytes gives "mosaic-5000000-"
// followed by the two checksums as 8 hex digits each, and the hash as the high then the low 64
// bits in 16 digits each. Any failure to open, read or set up the hash gives the empty
// fingerprint, which every caller takes as "no copy".
Fingerprint FingerprintOf(const std::string& mosaicPath) {
    try {
        const File file = File::OpenForReading(mosaicPath);
        std::vector<uint8_t> buffer(std::size_t{1} << 20);
        uLong crc = crc32(0, nullptr, 0), adler = adler32(0, nullptr, 0);
        const std::unique_ptr<XXH3_state_t, XXH_errorcode (*)(XXH3_state_t*)> xxh(XXH3_createState(),
                                                                                  XXH3_freeState);
        if (!xxh || XXH3_128bits_reset(xxh.get()) != XXH_OK) return {};
        int64_t offset = 0;
        for (;;) {
            const std::size_t got = file.ReadAtMost(offset, buffer.data(), buffer.size());
            if (got == 0) break;
            // got never exceeds the 1 MiB buffer, so narrowing it to zlib's uInt loses no bits.
            crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
            adler = adler32(adler, buffer.data(), static_cast<uInt>(got));
            XXH3_128bits_update(xxh.get(), buffer.data(), got);
            offset += static_cast<int64_t>(got);
        }
        // 96 bytes hold the prefix, a 64-bit size of at most 20 characters, both 8-digit checksums
        // and ".png".
        char name[96];
        std::snprintf(name, sizeof name, "%s%lld-%08lx-%08lx.png", kPrefix, static_cast<long long>(offset),
                      static_cast<unsigned long>(crc), static_cast<unsigned long>(adler));
        const XXH128_hash_t hash = XXH3_128bits_digest(xxh.get());
        char hex[40];
        std::snprintf(hex, sizeof hex, "%016llx%016llx", static_cast<unsigned long long>(hash.high64),
                      static_cast<unsigned long long>(hash.low64));
        return {name, hex};
    } catch (const std::exception&) {
        return {};
    }
}

// Most significant byte first, as PNG stores numbers: 48 becomes 00 00 00 30.
void PutBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The bytes a copy of the mosaic with this hash ends in: its tEXt chunk, then IEND.
std::vector<uint8_t> ClosingBytes(const std::string& hash) {
    std::vector<uint8_t> bytes;
    // The text chunk's data is keyword, a zero byte, then the text: 15 + 1 + 32 = 48 bytes for a
    // full hash. A copy is found only when its end equals these bytes exactly, so they must match
    // what Publish writes through SetClosingText.
    std::string data = std::string(kHashKeyword) + '\0' + hash;
    PutBigEndian(bytes, static_cast<uint32_t>(data.size()));
    // start marks where the chunk type begins, since the chunk's CRC covers type and data but not
    // the length field.
    const std::size_t start = bytes.size();
    data = "tEXt" + data;
    bytes.insert(bytes.end(), data.begin(), data.end());
    PutBigEndian(bytes,
                 static_cast<uint32_t>(crc32(0, bytes.data() + start, static_cast<uInt>(data.size()))));
    const uint8_t end[] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    bytes.insert(bytes.end(), std::begin(end), std::end(end));
    return bytes;
}

// A file shorter than the closing bytes, or one that cannot be opened or read, counts as not
// ending so.
bool EndsWith(const std::string& path, const std::vector<uint8_t>& closing) {
    try {
        const File file = File::OpenForReading(path);
        const int64_t size = file.Size();
        if (size < static_cast<int64_t>(closing.size())) return false;
        std::vector<uint8_t> tail(closing.size());
        file.ReadAt(size - static_cast<int64_t>(tail.size()), tail.data(), tail.size());
        return tail == closing;
    } catch (const std::exception&) {
        return false;
    }
}

// A path that cannot be examined gets 0, so it sorts as the oldest and is among the first removed.
int64_t ModifiedNanoseconds(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

// Copies beyond the newest few go (by the time they were put in place).
void RemoveOlderCopies(const std::string& folder) {
    std::vector<std::pair<int64_t, std::string>> copies;
    // Only names starting with "mosaic-" and ending in ".png" are candidates, so "pending.png" is
    // never removed here.
    for (const std::string& name : ListFolder(folder).files)
        if (name.rfind(kPrefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png")
            copies.emplace_back(ModifiedNanoseconds(folder + name), name);
    // Newest first; equal times fall back to the name, in descending order. With six copies, those
    // at positions 4 and 5 are removed and four remain.
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (std::size_t i = kLosslessCopiesKept; i < copies.size(); ++i) RemoveFile(folder + copies[i].second);
}

}  // namespace

LosslessCopyWriter::LosslessCopyWriter(const std::string& cacheFolder, const std::string& mosaicPath,
                                       int64_t width, int64_t height)
    : folder_(CopyFolder(cacheFolder)), mosaicPath_(mosaicPath) {
    try {
        // No copy is made without a cache folder, for a size that does not fit PngRowWriter's
        // 32-bit arguments, or when the folder cannot be created; png_ then stays empty and every
        // later call does nothing.
        if (cacheFolder.empty() || width > INT32_MAX || height > INT32_MAX || !CreateFolders(folder_)) return;
        // Rows go to the fixed name "pending.png" until Publish gives the copy its fingerprint
        // name, so only a published copy can be found by FindLosslessCopy.
        png_ = std::make_unique<PngRowWriter>(folder_ + "pending.png", static_cast<int32_t>(width),
                                              static_cast<int32_t>(height), 0, kCompressionLevel);
    } catch (const std::exception&) {
        png_.reset();
    }
}

LosslessCopyWriter::~LosslessCopyWriter() = default;

void LosslessCopyWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    if (!png_) return;
    try {
        png_->AddRows(rows, stride, count);
    } catch (const std::exception&) {
        png_.reset();  // its temporary goes with it
    }
}

void LosslessCopyWriter::Publish() {
    if (!png_) return;
    try {
        // The fingerprint is taken from the mosaic file as it lies on disk now, so Publish must
        // run after that file is complete; otherwise the copy would be named after bytes that
        // FindLosslessCopy no longer sees.
        const Fingerprint print = FingerprintOf(mosaicPath_);
        // An unreadable mosaic leaves the copy unpublished; png_ is still reset below.
        if (!print.name.empty()) {
            png_->SetClosingText(kHashKeyword, print.hash);
            png_->PublishAs(folder_ + print.name);
            // Set only once PublishAs returns, so a failure while closing or renaming leaves
            // Made() false.
            made_ = true;
            RemoveOlderCopies(folder_);
        }
    } catch (const std::exception&) {
    }
    // Reset on every path, so a second Publish or a later AddRows does nothing.
    png_.reset();
}

std::string FindLosslessCopy(const std::string& cacheFolder, const std::string& mosaicPath) {
    if (cacheFolder.empty()) return {};
    // The mosaic is read in full again on each search, so a changed or replaced file gives another
    // name and finds no copy.
    const Fingerprint print = FingerprintOf(mosaicPath);
    if (print.name.empty()) return {};
    const std::string path = CopyFolder(cacheFolder) + print.name;
    // Both the name and the trailing hash chunk must match; the name alone rests on two 32-bit
    // checksums and the size.
    return FileExists(path) && EndsWith(path, ClosingBytes(print.hash)) ? path : std::string();
}

}  // namespace pixadra
