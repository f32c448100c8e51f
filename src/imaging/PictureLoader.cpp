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
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"
namespace pixadra {

namespace {

using Kind = PictureLoadFailureKind;
// The readers that take the file's bytes whole, by extension; each gives the picture as stored and
// what it carries for finishing (JPEG and PNG: read from the bytes here).
enum class Reader { None, Jpeg, Png, Gif, Webp, Tiff, Heif };

Reader ReaderFor(const std::string& extension) {
    if (extension == ".JPG" || extension == ".JPEG") return Reader::Jpeg;
    if (extension == ".PNG") return Reader::Png;
    if (extension == ".GIF") return Reader::Gif;
    if (extension == ".WEBP") return Reader::Webp;
    if (extension == ".TIF" || extension == ".TIFF") return Reader::Tiff;
    if (extension == ".HEIC" || extension == ".HEIF" || extension == ".AVIF") return Reader::Heif;
    return Reader::None;
}

Bitmap Decode(Reader reader, const std::vector<uint8_t>& bytes, const std::string& fileName, int64_t ceiling,
              const JpegScaleChoice& jpegScale, EmbeddedMetadata& metadata) {
    const uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    switch (reader) {
        case Reader::Jpeg:
            metadata = JpegMetadata(data, size);
            return jpegScale ? DecodeJpegScaled(data, size, fileName, ceiling, jpegScale)
                             : DecodeJpeg(data, size, fileName, ceiling);
        case Reader::Png:
            metadata = PngMetadata(data, size);
            return DecodePng(data, size, fileName, ceiling);
        case Reader::Gif:
            return DecodeGif(data, size, fileName, ceiling);
        case Reader::Webp:
            return DecodeWebp(data, size, fileName, ceiling, metadata);
        case Reader::Tiff:
            return DecodeTiff(data, size, fileName, ceiling, metadata);
        case Reader::Heif:
            return DecodeHeif(data, size, fileName, ceiling, metadata);
        case Reader::None:
            break;
    }
    throw DecodeError("Cannot read \"" + fileName + "\": no reader for its extension");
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
    if (byName && extension != ".BMP" && extension != ".HPI" && ReaderFor(extension) == Reader::None) {
        refusal = Failure(
            Kind::UnknownFormat, fileName,
            "Cannot read \"" + fileName +
                "\": only files ending in .bmp, .jpg, .jpeg, .png, .gif, .hpi, .webp, .tif, .tiff, .heic, "
                ".heif or .avif are read as pictures");
        return false;
    }
    return true;
}

Bitmap ReadPicture(const std::string& fileName, int64_t ceiling, const JpegScaleChoice& jpegScale,
                   FinishingReport* finishing) {
    const std::string extension = UpperExtension(fileName);
    if (extension == ".HPI") return ReadHpiFile(fileName, ceiling);
    if (extension == ".BMP") return ReadBmpFile(fileName, ceiling);
    const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
    EmbeddedMetadata metadata;
    Bitmap bitmap = Decode(ReaderFor(extension), bytes, fileName, ceiling, jpegScale, metadata);
    // Every picture the loader gives is upright and in sRGB: this is the one place it is done.
    const FinishingReport report = FinishPicture(bitmap, metadata);
    if (finishing) *finishing = report;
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
                 const JpegScaleChoice& jpegScale, FinishingReport* finishing) {
    return LoadWith(fileName, bitmap, failure, true,
                    [&] { return ReadPicture(fileName, ceiling, jpegScale, finishing); });
}

std::string PictureFormatName(const std::string& fileName) {
    const std::string extension = UpperExtension(fileName);
    if (extension == ".BMP") return "BMP";
    if (extension == ".HPI") return "HPI";
    if (extension == ".AVIF") return "AVIF";
    switch (ReaderFor(extension)) {
        case Reader::Jpeg:
            return "JPEG";
        case Reader::Png:
            return "PNG";
        case Reader::Gif:
            return "GIF";
        case Reader::Webp:
            return "WebP";
        case Reader::Tiff:
            return "TIFF";
        case Reader::Heif:
            return "HEIF";
        case Reader::None:
            break;
    }
    return {};
}

bool LoadBmpPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure,
                    int64_t ceiling) {
    return LoadWith(fileName, bitmap, failure, false, [&] { return ReadBmpFile(fileName, ceiling); });
}

}  // namespace pixadra
