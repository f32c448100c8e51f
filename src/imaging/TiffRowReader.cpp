// The mosaic's own TIFF layout (8-bit RGB, pixels interleaved, in tiles or strips) read a row of
// tiles or a strip at a time; any other TIFF is read whole through libtiff's RGBA reader.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/MosaicReader.h"
#include "imaging/PictureCeiling.h"
#include "imaging/TiffStream.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

// The stream's read callback holds the address of `file` inside this same object, so an OpenTiff
// lives on the heap and is never moved. Members are destroyed in reverse order, so `tiff` is
// closed before the stream and file it reads through go away.
struct OpenTiff {
    File file;
    TiffStream stream;
    std::unique_ptr<TIFF, TiffCloser> tiff;
};

// The file is opened and its size recorded before libtiff opens the handle, because libtiff asks
// for the size and reads the header as it opens. The callback's pointer stays valid because the
// object is allocated here and only its owning pointer moves. A refused file throws DecodeError
// with the stream's recorded error.
std::unique_ptr<OpenTiff> Open(const std::string& path) {
    auto open = std::make_unique<OpenTiff>();
    open->file = File::OpenForReading(path);
    File* file = &open->file;
    open->stream.size = file->Size();
    open->stream.read = [file](int64_t offset, void* data, std::size_t size) {
        return file->ReadAtMost(offset, data, size);
    };
    open->tiff.reset(OpenTiffStream(path, "r", open->stream));
    if (!open->tiff)
        throw DecodeError("Cannot read the TIFF picture \"" + path + "\": " + open->stream.error);
    return open;
}

// libtiff's first error is preferred over its first warning as the reason, and the parenthesised
// reason is left off when neither was recorded.
[[noreturn]] void Fail(const OpenTiff& open, const std::string& what) {
    const std::string& reason = open.stream.error.empty() ? open.stream.warning : open.stream.error;
    throw DecodeError("Cannot read the TIFF picture \"" + open.file.Path() + "\": " + what +
                      (reason.empty() ? "" : " (" + reason + ")"));
}

// A tiny picture's blocks may be padded to far more than its bytes hold.
constexpr int64_t kBlockBytesBesides = 1 << 20;

// A header that claims more pixels than the file's bytes can give in its compression is refused
// before anything is allocated for them; so is a block buffer the file cannot fill.
void CheckBacked(const OpenTiff& open, uint32_t width, uint32_t height, int64_t blockBuffers) {
    // A file without the tag counts as uncompressed.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(open.tiff.get(), TIFFTAG_COMPRESSION, &compression);
    const int64_t expansion = MostExpansion(compression);
    // Compressions with no known bound skip the check entirely.
    if (expansion == 0) return;
    // For example, a 1 MB Deflate file may claim at most 4096 MB of raw pixels.
    const int64_t most = open.stream.size * expansion;
    // The block buffers get a further 1 MiB on top, so a small picture stored in large padded
    // tiles still passes.
    if (RawBytes(open.tiff.get(), width, height) > most || blockBuffers > most + kBlockBytesBesides) {
        throw SizeError("The TIFF picture \"" + open.file.Path() + "\" claims " +
                        PixelSizeText(width, height) +
                        (blockBuffers > most + kBlockBytesBesides
                             ? " in blocks of " + std::to_string(blockBuffers) + " bytes"
                             : "") +
                        ", more than its " + std::to_string(open.stream.size) + " bytes can hold");
    }
}

PictureResolution ResolutionOf(TIFF* tiff) {
    float x = 0;
    uint16_t unit = RESUNIT_INCH;
    // NaN fails `!(x > 0)`, and an absent, non-positive or huge value gives an empty resolution.
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 1 || !(x > 0) || x > 1e6F) return {};
    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Rounded to nearest, so 299.6 per inch gives 300.
    if (unit == RESUNIT_INCH) return {static_cast<int>(x + 0.5F), 0};
    // Per-centimetre values become per-metre first: 118.11 gives 11811. Any other unit gives an
    // empty resolution.
    if (unit == RESUNIT_CENTIMETER) return {DpiOfPixelsPerMetre(static_cast<int64_t>(x * 100 + 0.5F)), 0};
    return {};
}

// Rows come a block at a time: a row of tiles, or a strip.
class TiffRowReader : public PictureRowReader {
  public:
    // `across` is the number of tile columns: width 1000 with 256-pixel tiles gives 4, so `rows_`
    // holds 4 × 256 × 256 × 3 bytes. A strip reader has one column, and its block is the full
    // width times rows per strip. `piece_` is only needed to stage one tile.
    TiffRowReader(std::unique_ptr<OpenTiff> open, int width, int height, bool tiled, uint32_t blockWidth,
                  uint32_t blockHeight)
        : open_(std::move(open)), tiled_(tiled), blockWidth_(blockWidth), blockHeight_(blockHeight) {
        width_ = width;
        height_ = height;
        resolution_ = ResolutionOf(open_->tiff.get());
        const std::size_t across =
            tiled ? (static_cast<std::size_t>(width) + blockWidth - 1) / blockWidth : 1;
        const std::size_t blockBytes = static_cast<std::size_t>(blockWidth) * blockHeight * 3;
        if (tiled) piece_.resize(blockBytes);
        rows_.resize(across * blockBytes);
    }

    // Each row finds its block and loads it only when it differs from the loaded one. With 16-row
    // blocks, row 37 is row 5 of block 2. Only width × 3 bytes are copied, so the padding past the
    // last tile's edge never reaches the caller.
    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        if (count > height_ - next_) Fail(*open_, "more rows asked for than it has");
        const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
        for (int i = 0; i < count; ++i, ++next_) {
            const int block = next_ / static_cast<int>(blockHeight_);
            if (block != loaded_) Load(block);
            const std::size_t inBlock =
                static_cast<std::size_t>(next_) - static_cast<std::size_t>(block) * blockHeight_;
            std::memcpy(rows + static_cast<std::size_t>(i) * stride, rows_.data() + inBlock * RowStride(),
                        rowBytes);
        }
    }

  private:
    // Tiled rows are padded to whole tiles: width 1000 with 256-pixel tiles gives 1024 × 3 = 3072
    // bytes. A strip's rows are packed at width × 3.
    std::size_t RowStride() const {
        return tiled_ ? (static_cast<std::size_t>(width_) + blockWidth_ - 1) / blockWidth_ * blockWidth_ * 3
                      : static_cast<std::size_t>(width_) * 3;
    }

    void Load(int block) {
        TIFF* tiff = open_->tiff.get();
        const uint32_t y = static_cast<uint32_t>(block) * blockHeight_;
        // A block that decodes with a warning (a JPEG block cut short) is as damaged as one
        // that fails.
        open_->stream.warning.clear();
        if (!tiled_) {
            // The strip holding the block's first row.
            const tstrip_t strip = TIFFComputeStrip(tiff, y, 0);
            // The last strip may decode fewer bytes than `rows_` holds; only its real rows are
            // ever read.
            if (TIFFReadEncodedStrip(tiff, strip, rows_.data(), static_cast<tmsize_t>(rows_.size())) < 0 ||
                !open_->stream.warning.empty())
                Fail(*open_, "strip " + std::to_string(strip) + " does not decode");
        } else {
            const std::size_t stride = RowStride(), tileRow = static_cast<std::size_t>(blockWidth_) * 3;
            // Each tile's rows are copied to column x × 3. The last tile's columns beyond the
            // width fall into the row padding.
            for (uint32_t x = 0; x < static_cast<uint32_t>(width_); x += blockWidth_) {
                if (TIFFReadTile(tiff, piece_.data(), x, y, 0, 0) < 0 || !open_->stream.warning.empty())
                    Fail(*open_,
                         "the tile at " + std::to_string(x) + ", " + std::to_string(y) + " does not decode");
                for (uint32_t r = 0; r < blockHeight_; ++r)
                    std::memcpy(rows_.data() + r * stride + static_cast<std::size_t>(x) * 3,
                                piece_.data() + r * tileRow, tileRow);
            }
        }
        // libtiff gives RGB; our rows are BGR.
        for (std::size_t i = 0; i + 2 < rows_.size(); i += 3) std::swap(rows_[i], rows_[i + 2]);
        // Set only after the whole block decoded, because every failure above throws first.
        loaded_ = block;
    }

    std::unique_ptr<OpenTiff> open_;
    bool tiled_;
    uint32_t blockWidth_, blockHeight_;
    std::vector<uint8_t> piece_;
    std::vector<uint8_t> rows_;
    // -1 means no block has been loaded yet.
    int loaded_ = -1;
    // The next row ReadRows hands out; it only grows.
    int next_ = 0;
};

}  // namespace

// Returns nullptr, without throwing, when the file is not 8-bit, contiguous, top-left RGB or when
// its blocks are too large. Files libtiff cannot open, or whose claimed size the file cannot back,
// throw.
std::unique_ptr<PictureRowReader> OpenTiffRowReader(const std::string& path) {
    std::unique_ptr<OpenTiff> open = Open(path);
    TIFF* tiff = open->tiff.get();
    uint32_t width = 0, height = 0, blockWidth = 0, blockHeight = 0;
    // The photometric tag has no default, so a file without it reads as 0 and is refused.
    uint16_t bits = 0, samples = 0, photometric = 0, planar = PLANARCONFIG_CONTIG,
             orientation = ORIENTATION_TOPLEFT;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    const bool tiled = TIFFIsTiled(tiff) != 0;
    if (tiled) {
        TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &blockWidth);
        TIFFGetField(tiff, TIFFTAG_TILELENGTH, &blockHeight);
    } else {
        blockWidth = width;
        // Rows per strip is clamped to the height, so a single-strip file's block is the picture
        // itself.
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &blockHeight);
        blockHeight = std::min(blockHeight, height);
    }
    // Blocks of at most 64 Mpixels; anything larger is read whole, under the ceiling.
    if (width == 0 || height == 0 || width > INT32_MAX || height > INT32_MAX || bits != 8 || samples != 3 ||
        photometric != PHOTOMETRIC_RGB || planar != PLANARCONFIG_CONTIG ||
        orientation != ORIENTATION_TOPLEFT || blockWidth == 0 || blockHeight == 0 ||
        uint64_t{blockWidth} * blockHeight > (uint64_t{1} << 26) ||
        (tiled && uint64_t{width} * blockHeight > (uint64_t{1} << 28)))
        return nullptr;
    const int64_t across = tiled ? (int64_t{width} + blockWidth - 1) / blockWidth : 1;
    // Tiled readers hold a row of tiles plus one staging tile. For example, width 1000 with
    // 256-pixel tiles gives (4 + 1) × 256 × 256 × 3 bytes.
    CheckBacked(*open, width, height, (across + (tiled ? 1 : 0)) * blockWidth * blockHeight * 3);
    return std::make_unique<TiffRowReader>(std::move(open), static_cast<int>(width), static_cast<int>(height),
                                           tiled, blockWidth, blockHeight);
}

Bitmap ReadWholeTiff(const std::string& path, int64_t ceiling) {
    std::unique_ptr<OpenTiff> open = Open(path);
    TIFF* tiff = open->tiff.get();
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    // Each side first, so their product cannot overflow.
    if (width > INT32_MAX || height > INT32_MAX ||
        int64_t{width} * height > std::min<int64_t>(ceiling, kLargestPictureCeiling))
        Fail(*open,
             std::to_string(width) + " x " + std::to_string(height) + " pixels are more than can be read");
    // No block buffers here, so only the claimed raw bytes are checked against the file.
    CheckBacked(*open, width, height, 0);
    Bitmap picture(static_cast<int>(width), static_cast<int>(height));
    // One packed 32-bit RGBA value per pixel, filled by libtiff for any layout it can convert.
    std::vector<uint32_t> raster(static_cast<std::size_t>(width) * height);
    open->stream.warning.clear();  // a warning while the pixels decode is a damaged block
    // Asking for top-left orientation puts the first raster row at the picture's top. The final 0
    // lets libtiff keep going past errors, so the warning check catches damaged data.
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 1 ||
        !open->stream.warning.empty())
        Fail(*open, "its pixels do not decode");
    // Each pixel's alpha is dropped and its samples are stored blue, green, red.
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(static_cast<int>(y));
        const uint32_t* source = raster.data() + static_cast<std::size_t>(y) * width;
        for (uint32_t x = 0; x < width; ++x, row += 3) {
            row[0] = static_cast<uint8_t>(TIFFGetB(source[x]));
            row[1] = static_cast<uint8_t>(TIFFGetG(source[x]));
            row[2] = static_cast<uint8_t>(TIFFGetR(source[x]));
        }
    }
    return picture;
}

}  // namespace pixadra
