// TIFF pictures through libtiff's RGBA interface: any bit depth, palette, grey, RGB, CMYK, YCbCr,
// tiled or striped, of the first page; 16-bit samples come reduced to 8 bits. Rows are read a
// band at a time, so beside the picture only one band of 32-bit pixels is held.
#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/EmbeddedMetadata.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "imaging/TiffStream.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

constexpr uint32_t kBandRows = 64;
// A band of 32-bit pixels grows past kBandRows rows up to this size.
constexpr uint64_t kMostBandBytes = uint64_t{64} << 20;

// libtiff's RGBA reader decodes a strip from its first row to the last row a band needs, and a
// tile whole, for every band: a picture in one compressed strip (as many programs write them)
// would be decoded once per band of kBandRows. Where strips or tiles are taller than that, a
// band holds one of them, or as many rows of it as kMostBandBytes allows.
uint32_t BandRows(TIFF* tiff, uint32_t width, uint32_t height) {
    uint32_t block = 0;
    if (TIFFIsTiled(tiff) != 0)
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &block);
    else
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &block);
    block = std::min(block, height);
    if (block <= kBandRows) return block == 0 ? kBandRows : kBandRows / block * block;
    const uint64_t fitting = kMostBandBytes / (uint64_t{width} * 4);
    return static_cast<uint32_t>(std::clamp<uint64_t>(fitting, kBandRows, block));
}

struct RgbaImage {
    TIFFRGBAImage image{};
    bool begun = false;
    RgbaImage() = default;
    RgbaImage(const RgbaImage&) = delete;
    RgbaImage& operator=(const RgbaImage&) = delete;
    ~RgbaImage() {
        if (begun) TIFFRGBAImageEnd(&image);
    }
};

// libtiff's pixels carry premultiplied alpha (it premultiplies unassociated alpha itself), so
// over white a channel becomes c + 255 - alpha.
void BandToBgr(const uint32_t* band, uint32_t rows, uint32_t width, Bitmap& bitmap, uint32_t firstRow) {
    for (uint32_t r = 0; r < rows; ++r) {
        const uint32_t* source = band + static_cast<std::size_t>(r) * width;
        uint8_t* target = bitmap.Row(static_cast<int>(firstRow + r));
        for (uint32_t x = 0; x < width; ++x, target += 3) {
            const uint32_t pixel = source[x];
            const uint32_t white = 255 - TIFFGetA(pixel);
            target[0] = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetB(pixel) + white));
            target[1] = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetG(pixel) + white));
            target[2] = static_cast<uint8_t>(std::min<uint32_t>(255, TIFFGetR(pixel) + white));
        }
    }
}

}  // namespace

Bitmap DecodeTiff(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata) {
    const auto fail = [&what](const std::string& reason) -> void {
        throw DecodeError("Cannot read the TIFF picture \"" + what + "\": " + reason);
    };
    if (size == 0) fail("the file is empty");
    TiffStream stream;
    stream.size = static_cast<int64_t>(size);
    stream.read = [data, size](int64_t offset, void* target, std::size_t count) -> std::size_t {
        if (offset < 0 || static_cast<uint64_t>(offset) >= size) return 0;
        const std::size_t available = std::min(count, size - static_cast<std::size_t>(offset));
        std::copy_n(data + offset, available, static_cast<uint8_t*>(target));
        return available;
    };
    const std::unique_ptr<TIFF, TiffCloser> tiff(OpenTiffStream(what, "r", stream));
    if (!tiff) fail(stream.error);
    if (stream.cutShort) fail("the data of a tag lies past the end of the file");
    const auto withCause = [&stream](const std::string& reason) {
        return stream.error.empty() ? reason : reason + " (" + stream.error + ")";
    };

    uint32_t width = 0, height = 0;
    TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
    CheckPictureClaim({"TIFF", what, width, height, static_cast<int64_t>(size), -1, ceiling});
    // Pixels its bytes cannot give in their compression are refused before libtiff fills them in,
    // once for every band of rows.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_COMPRESSION, &compression);
    const int64_t expansion = MostExpansion(compression);
    if (expansion > 0 && RawBytes(tiff.get(), width, height) > static_cast<int64_t>(size) * expansion)
        fail("it claims more pixels than its " + std::to_string(size) + " bytes can hold");

    char message[1024] = "";
    if (TIFFRGBAImageOK(tiff.get(), message) != 1) fail(withCause(message));
    RgbaImage rgba;
    if (TIFFRGBAImageBegin(&rgba.image, tiff.get(), 0, message) != 1) fail(withCause(message));
    rgba.begun = true;
    // The rows as stored; the orientation goes to the caller, to be applied to the whole picture,
    // quarter turns included (libtiff's own turning only mirrors).
    const int orientation = rgba.image.orientation;
    rgba.image.req_orientation = rgba.image.orientation;

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    const uint32_t bandRows = BandRows(tiff.get(), width, height);
    std::vector<uint32_t> band(static_cast<std::size_t>(width) * std::min(bandRows, height));
    for (uint32_t y = 0; y < height; y += bandRows) {
        const uint32_t rows = std::min(bandRows, height - y);
        rgba.image.row_offset = static_cast<int>(y);
        rgba.image.col_offset = 0;
        if (TIFFRGBAImageGet(&rgba.image, band.data(), width, rows) != 1)
            fail(withCause("its pixels do not decode"));
        BandToBgr(band.data(), rows, width, bitmap, y);
    }

    metadata = {};
    metadata.orientation = orientation;
    uint32_t profileSize = 0;
    const uint8_t* profile = nullptr;
    if (TIFFGetField(tiff.get(), TIFFTAG_ICCPROFILE, &profileSize, &profile) == 1 && profile &&
        profileSize > 0)
        metadata.iccProfile.assign(profile, profile + profileSize);
    return bitmap;
}

}  // namespace pixadra
