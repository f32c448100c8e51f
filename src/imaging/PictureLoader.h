#pragma once
// Reading picture files. The reader is chosen by the file's extension (case-insensitive):
// .BMP, .JPG/.JPEG, .GIF, .PNG, .HPI, .WEBP, .TIF/.TIFF, .HEIC/.HEIF/.AVIF. Transparent pixels are
// composited over white. Every picture comes upright (its EXIF orientation, or HEIF's transform
// boxes, applied).
#include <cstdint>
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/JpegScale.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureFinishing.h"

namespace pixadra {

// Every reader takes the most pixels a picture may claim (`ceiling`, PictureCeiling.h), always
// given by the caller: the session's ceiling for the user's pictures.

// True: `bitmap` holds the picture at its own size. False: missing file, unknown extension,
// or a file that does not decode; `bitmap` is then unchanged. Never throws.
bool LoadPicture(const std::string& fileName, Bitmap& bitmap, int64_t ceiling);

// What kind of failure made LoadPicture answer false.
enum class PictureLoadFailureKind {
    Missing,        // nothing of that name (or a folder on its way is missing)
    UnknownFormat,  // an extension outside the readers' table
    TooLarge,       // the header claims more pixels than the ceiling allows
    Damaged,        // bytes that do not decode, or a size the data cannot hold
    OutOfMemory,    // not enough memory to read it
    Unreadable,     // a folder or another thing that is no file, or the system refuses to read it
};

// Why LoadPicture answered false.
struct PictureLoadFailure {
    PictureLoadFailureKind kind = PictureLoadFailureKind::Damaged;
    std::string path;  // the file that did not load
    // Names the file and the cause, e.g. "Cannot open \"a.jpg\": No such file or directory";
    // empty only while no load has failed.
    std::string message;
    std::string systemReason;  // Missing and Unreadable: the system's words ("Permission denied")
    // TooLarge: the size the header claims and the ceiling it passed.
    int64_t claimedWidth = 0;
    int64_t claimedHeight = 0;
    int64_t ceiling = 0;
};
// LoadPicture that also says why it failed (when `failure` is not null).
bool LoadPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure, int64_t ceiling);
// LoadPicture that decodes a JPEG file at the scale `jpegScale` picks (JpegScale.h); other
// formats load at their own size. `finishing` (when not null) says what was done to a picture
// that loaded: its profile converted or ignored, its orientation.
bool LoadPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure, int64_t ceiling,
                 const JpegScaleChoice& jpegScale, FinishingReport* finishing = nullptr);

// The format a picture file is read as, by its extension: "JPEG", "PNG", "GIF", "BMP", "HPI",
// "WebP", "TIFF", "HEIF" (.heic, .heif), "AVIF"; empty for any other name.
std::string PictureFormatName(const std::string& fileName);

// LoadPicture with the BMP reader whatever the name ends in, for a file known by its content.
bool LoadBmpPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure,
                    int64_t ceiling);

// An HPI file: a JPEG picture and a PNG mask; mask pixels that are black turn the picture's
// pixels white (over the area common to both). Same contract as LoadPicture.
bool LoadHpiPicture(const std::string& fileName, Bitmap& bitmap, int64_t ceiling);

// Decoders over bytes in memory; they throw DecodeError (naming `what`) on bad data,
// PictureTooLargeError for pictures that claim more pixels than the ceiling, and SizeError for
// pictures that claim more pixels than the data can hold.
Bitmap DecodeBmp(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling);
Bitmap DecodeJpeg(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling);
Bitmap DecodePng(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling);
Bitmap DecodeGif(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling);
Bitmap DecodeHpi(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling);
// These three give the picture as stored and, in `metadata`, its profile and orientation, which
// the loader applies (PictureFinishing.h) as it does for JPEG and PNG files.
Bitmap DecodeWebp(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata);
Bitmap DecodeTiff(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata);
Bitmap DecodeHeif(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata);
// A BMP file read row block by row block, without a copy of the whole file in memory; throws
// like DecodeBmp, and FileError when the file cannot be read.
Bitmap ReadBmpFile(const std::string& path, int64_t ceiling);
// An HPI file read part by part; throws like DecodeHpi, and FileError when the file cannot be
// read or a part lies outside it.
Bitmap ReadHpiFile(const std::string& path, int64_t ceiling);

// Width and height from a JPEG header without decoding the pixels; throws DecodeError.
void ReadJpegSize(const uint8_t* data, std::size_t size, int& width, int& height, const std::string& what);

}  // namespace pixadra
