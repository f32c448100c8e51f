/*
 * Recognises a mosaic BMP by its first 34 bytes, and only then reads it whole or writes over it.
 * MosaicFileKindOf sorts a path into unreadable, other, or uncompressed 24-bit BMP. LoadMosaic
 * refuses only the "other" case and leaves unreadable files to the BMP loader to explain, while
 * SaveMosaicOver writes only over a file already recognised as a 24-bit BMP.
 */
#include "engine/crossfade/WholeBmpMosaic.h"

#include "imaging/BmpWriter.h"
#include "imaging/PictureCeiling.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

constexpr int kFileHeaderBytes = 14;
// The file header, the info header's size, and its fields up to the compression.
constexpr std::size_t kProbeBytes = kFileHeaderBytes + 20;

// At least 30 bytes are needed, reaching the bit count at offset 14 of the info header; a 40-byte
// info header has it there and its compression at 16. Header sizes 13 to 15 are refused.
bool IsUncompressed24BitBmp(const uint8_t* bytes, std::size_t size) {
    if (size < kFileHeaderBytes + 16 || bytes[0] != 'B' || bytes[1] != 'M') return false;
    const uint8_t* info = bytes + kFileHeaderBytes;
    const uint32_t infoSize = GetLE32(info);
    if (infoSize == 12) return GetLE16(info + 10) == 24;  // the oldest header has no compression
    if (infoSize < 16) return false;
    // A header of 16 to 19 bytes cannot hold the compression field, and a probe that ends before
    // byte 34 has none to read; both count as uncompressed.
    const uint32_t compression = infoSize >= 20 && size >= kProbeBytes ? GetLE32(info + 16) : 0;
    return GetLE16(info + 14) == 24 && compression == 0;
}

std::string NotAMosaicMessage(const std::string& path) {
    return "\"" + path + "\" is not a mosaic this program writes (an uncompressed 24-bit BMP)";
}

}  // namespace

MosaicFileKind MosaicFileKindOf(const std::string& path) {
    const File file = File::TryOpenForReading(path);
    // A missing file, a folder or a device is Unreadable rather than Other, so LoadMosaic passes
    // it to the loader for its own reason, and SaveMosaicOver still refuses it.
    if (!file.IsOpen() || !file.IsRegularFile()) return MosaicFileKind::Unreadable;
    uint8_t bytes[kProbeBytes] = {};
    std::size_t size = 0;
    try {
        // A file shorter than 34 bytes gives fewer; an empty one gives 0 bytes and is Other.
        size = file.ReadAtMost(0, bytes, sizeof bytes);
    } catch (const FileError&) {
        return MosaicFileKind::Unreadable;
    }
    return IsUncompressed24BitBmp(bytes, size) ? MosaicFileKind::Bmp24 : MosaicFileKind::Other;
}

bool LoadMosaic(const std::string& path, Bitmap& mosaic, PictureLoadFailure* failure) {
    // Only an uncompressed file backs its size with its bytes; run-length data of a few hundred
    // kilobytes can claim gigabytes.
    if (MosaicFileKindOf(path) == MosaicFileKind::Other) {
        if (failure) {
            *failure = {};
            failure->kind = PictureLoadFailureKind::Damaged;
            failure->path = path;
            failure->message = NotAMosaicMessage(path);
        }
        return false;
    }
    // Unreadable files also arrive here; the loader reports why they cannot be read.
    return LoadBmpPicture(path, mosaic, failure, kLargestPictureCeiling);
}

void SaveMosaicOver(const Bitmap& mosaic, const std::string& path) {
    // Only a file already recognised as a 24-bit BMP is replaced; missing, unreadable and other
    // files all reach the throw below untouched.
    switch (MosaicFileKindOf(path)) {
        case MosaicFileKind::Bmp24:
            SaveBitmapAsBmp(mosaic, path);
            return;
        case MosaicFileKind::Unreadable:
        case MosaicFileKind::Other:
            break;
    }
    throw PixadraError(NotAMosaicMessage(path) + "; it was left as it was");
}

}  // namespace pixadra
