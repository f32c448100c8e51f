#include "imaging/PictureLoader.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "imaging/EmbeddedMetadata.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureFinishing.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra {

namespace {

using Kind = PictureLoadFailureKind;
using Decoder = Bitmap (*)(const uint8_t*, std::size_t, const std::string&, int64_t);

Decoder DecoderFor(const std::string& extension) {
    if (extension == ".JPG" || extension == ".JPEG") return DecodeJpeg;
    if (extension == ".PNG") return DecodePng;
    if (extension == ".GIF") return DecodeGif;
    if (extension == ".WEBP") return DecodeWebp;
    if (extension == ".TIF" || extension == ".TIFF") return DecodeTiff;
    if (extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF") return DecodeHeif;
    return nullptr;
}

using MetadataReader = EmbeddedMetadata (*)(const uint8_t*, std::size_t);

// The formats that carry an orientation or a colour profile the readers do not apply themselves.
MetadataReader MetadataReaderFor(Decoder decoder) {
    if (decoder == DecodeJpeg) return JpegMetadata;
    if (decoder == DecodePng) return PngMetadata;
    return nullptr;
}

PictureLoadFailure Failure(Kind kind, const std::string& fileName, std::string message) {
    // Errors raised below the readers (a Bitmap's size, say) may not name the file.
    if (message.find("\"" + fileName + "\"") == std::string::npos)
        message = "\"" + fileName + "\": " + message;
    PictureLoadFailure failure;
    failure.kind = kind;
    failure.path = fileName;
    failure.message = std::move(message);
    return failure;
}

// A refusal of the system, worded as File words it: missing when nothing has the name.
PictureLoadFailure SystemFailure(const std::string& fileName, const std::string& message, int error) {
    PictureLoadFailure failure =
        Failure(error == ENOENT || error == ENOTDIR ? Kind::Missing : Kind::Unreadable, fileName, message);
    failure.systemReason = std::strerror(error);
    return failure;
}

PictureLoadFailure CannotOpen(const std::string& fileName, int error) {
    return SystemFailure(fileName, "Cannot open \"" + fileName + "\": " + std::strerror(error), error);
}

// Before a reader is chosen: the name must be a regular file (a folder, a pipe or a device
// is not read, so nothing can block), with an extension of the table when `byName`. False with
// the refusal.
bool ReadableByName(const std::string& fileName, bool byName, PictureLoadFailure& refusal) {
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0) {
        refusal = CannotOpen(fileName, errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        refusal = CannotOpen(fileName, EISDIR);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        refusal = Failure(Kind::Unreadable, fileName, "Cannot open \"" + fileName + "\": not a regular file");
        refusal.systemReason = "not a regular file";
        return false;
    }
    const std::string extension = UpperExtension(fileName);
    if (byName && extension != ".BMP" && extension != ".HPI" && !DecoderFor(extension)) {
        refusal = Failure(
            Kind::UnknownFormat, fileName,
            "Cannot read \"" + fileName +
                "\": only files ending in .bmp, .jpg, .jpeg, .png, .gif, .hpi, .webp, .tif, .tiff, .heic, "
                ".heif or .avif are read as pictures");
        return false;
    }
    return true;
}

Bitmap ReadPicture(const std::string& fileName, int64_t ceiling, const JpegScaleChoice& jpegScale) {
    const std::string extension = UpperExtension(fileName);
    if (extension == ".HPI") return ReadHpiFile(fileName, ceiling);
    if (extension == ".BMP") return ReadBmpFile(fileName, ceiling);
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    const Decoder decoder = DecoderFor(extension);
    Bitmap bitmap = jpegScale && decoder == DecodeJpeg
                        ? DecodeJpegScaled(bytes.data(), bytes.size(), fileName, ceiling, jpegScale)
                        : decoder(bytes.data(), bytes.size(), fileName, ceiling);
    if (const MetadataReader metadata = MetadataReaderFor(decoder))
        FinishPicture(bitmap, metadata(bytes.data(), bytes.size()));
    return bitmap;
}

PictureLoadFailure TooLarge(const std::string& fileName, const PictureTooLargeError& error) {
    PictureLoadFailure failure = Failure(Kind::TooLarge, fileName, error.what());
    failure.claimedWidth = error.Width();
    failure.claimedHeight = error.Height();
    failure.ceiling = error.Ceiling();
    return failure;
}

// Every failure, an exhausted memory included, is the answer false; the caller's bitmap is only
// replaced by a complete picture. `byName`: the extension must be one of the readers'.
template <class Read>
bool LoadWith(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure, bool byName,
              Read&& read) {
    const auto refuse = [failure](auto&& describe) noexcept {
        try {
            if (failure) *failure = describe();
        } catch (...) {
            // out of memory for the message: the answer false still stands
        }
        return false;
    };
    try {
        PictureLoadFailure refusal;
        if (!ReadableByName(fileName, byName, refusal)) return refuse([&] { return std::move(refusal); });
        bitmap = read();
        return true;
    } catch (const PictureTooLargeError& error) {
        return refuse([&] { return TooLarge(fileName, error); });
    } catch (const SystemFileError& error) {
        return refuse([&] { return SystemFailure(fileName, error.what(), error.Code()); });
    } catch (const std::bad_alloc&) {
        return refuse([&] {
            return Failure(Kind::OutOfMemory, fileName,
                           "Not enough memory to read the picture \"" + fileName + "\"");
        });
    } catch (const std::exception& error) {
        // Bytes that do not decode, a file shorter than its header says, a size it cannot hold.
        return refuse([&] { return Failure(Kind::Damaged, fileName, error.what()); });
    } catch (...) {
        return refuse(
            [&] { return Failure(Kind::Damaged, fileName, "Cannot read the picture \"" + fileName + "\""); });
    }
}

}  // namespace

bool LoadPicture(const std::string& fileName, Bitmap& bitmap, int64_t ceiling) {
    return LoadPicture(fileName, bitmap, nullptr, ceiling);
}

bool LoadPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure, int64_t ceiling) {
    return LoadPicture(fileName, bitmap, failure, ceiling, nullptr);
}

bool LoadPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure, int64_t ceiling,
                 const JpegScaleChoice& jpegScale) {
    return LoadWith(fileName, bitmap, failure, true,
                    [&] { return ReadPicture(fileName, ceiling, jpegScale); });
}

bool LoadBmpPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure,
                    int64_t ceiling) {
    return LoadWith(fileName, bitmap, failure, false, [&] { return ReadBmpFile(fileName, ceiling); });
}

}  // namespace pixadra
