// Tiles are compressed by us, several at a time, and handed to libtiff as they are stored
// (TIFFWriteRawTile): Deflate with the horizontal predictor is what libtiff itself would write,
// but its encoder runs on one thread.
#include "imaging/TiffRowWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "imaging/MosaicFormat.h"
#include "imaging/TiffStream.h"
#include "support/AtomicFileWriter.h"
#include "support/Errors.h"
#include "support/WorkerTeam.h"

namespace pixadra {

namespace {

constexpr int kSide = TiffRowWriter::kTileSide;
constexpr std::size_t kTileBytes = std::size_t{kSide} * kSide * 3;
// After the predictor a photograph's bytes are small differences that Huffman codes well and
// distant repeats are rare: zlib's run-length strategy finds the runs there are, several times
// faster than its full search and hardly larger (on mosaics often smaller).
constexpr int kDeflateLevel = 6;

// Our rows are blue, green, red; a TIFF's are red, green, blue. Then each sample minus the same
// sample of the pixel to its left, row by row (8-bit predictor 2).
void ToRgbPredicted(uint8_t* tile) {
    for (int y = 0; y < kSide; ++y) {
        uint8_t* row = tile + std::size_t{static_cast<unsigned>(y)} * kSide * 3;
        for (int i = 0; i < kSide * 3; i += 3) std::swap(row[i], row[i + 2]);
        for (int i = kSide * 3 - 1; i >= 3; --i) row[i] = static_cast<uint8_t>(row[i] - row[i - 3]);
    }
}

// A zlib stream of the tile (what a TIFF's Deflate tiles hold); false when zlib fails.
bool Deflate(const uint8_t* data, std::size_t size, std::vector<uint8_t>& out) {
    z_stream stream{};
    if (deflateInit2(&stream, kDeflateLevel, Z_DEFLATED, 15, 8, Z_RLE) != Z_OK) return false;
    out.resize(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(data);  // zlib only reads the input; its interface lacks the const
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END;
}

}  // namespace

struct TiffWriteState {
    std::unique_ptr<AtomicFileWriter> file;
    TiffStream stream;
    std::unique_ptr<TIFF, TiffCloser> tiff;
    int32_t width = 0, height = 0;
    int32_t next = 0;                          // rows received
    int32_t tileRow = 0;                       // the next row of tiles to write
    int32_t buffered = 0;                      // rows of the current row of tiles so far
    std::vector<uint8_t> rows;                 // one row of tiles, kSide rows of the picture
    std::vector<std::vector<uint8_t>> packed;  // per tile column, compressed
    std::unique_ptr<WorkerTeam> team;
    bool big = false;
    bool closed = false;
    std::string path;

    void Fail(const std::string& what) const {
        throw FileError("Cannot write the TIFF file \"" + path + "\": " + what +
                        (stream.error.empty() ? "" : " (" + stream.error + ")"));
    }
};

int64_t TiffSizeBound(int64_t width, int64_t height) {
    const int64_t across = (width + kSide - 1) / kSide, down = (height + kSide - 1) / kSide;
    // Deflate adds 5 bytes per 16 KB block it cannot shrink, zlib 6; 16 bytes of tables a tile.
    const int64_t perTile =
        static_cast<int64_t>(kTileBytes) + static_cast<int64_t>(kTileBytes) / 16384 * 5 + 64;
    return across * down * perTile + 64 * 1024;
}

TiffRowWriter::TiffRowWriter(const std::string& path, int32_t width, int32_t height, int dpi,
                             int64_t bigTiffThreshold)
    : state_(std::make_unique<TiffWriteState>()) {
    if (width <= 0 || height <= 0)
        throw SizeError("A TIFF file cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels");
    TiffWriteState& s = *state_;
    s.width = width;
    s.height = height;
    s.path = path;
    s.big = TiffSizeBound(width, height) > bigTiffThreshold;
    s.file = std::make_unique<AtomicFileWriter>(path);
    AtomicFileWriter* file = s.file.get();
    s.stream.read = [file](int64_t offset, void* data, std::size_t size) {
        return file->ReadAtMost(offset, data, size);
    };
    s.stream.write = [file](int64_t offset, const void* data, std::size_t size) {
        file->WriteAt(offset, data, size);
        return true;
    };
    s.tiff.reset(OpenTiffStream(path, s.big ? "w8" : "w", s.stream));
    if (!s.tiff) s.Fail("cannot start it");
    TIFF* t = s.tiff.get();
    const bool ok = TIFFSetField(t, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width)) &&
                    TIFFSetField(t, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height)) &&
                    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8) &&
                    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3) &&
                    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB) &&
                    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) &&
                    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE) &&
                    TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL) &&
                    TIFFSetField(t, TIFFTAG_TILEWIDTH, kSide) && TIFFSetField(t, TIFFTAG_TILELENGTH, kSide) &&
                    TIFFSetField(t, TIFFTAG_XRESOLUTION, dpi > 0 ? static_cast<float>(dpi) : 1.0F) &&
                    TIFFSetField(t, TIFFTAG_YRESOLUTION, dpi > 0 ? static_cast<float>(dpi) : 1.0F) &&
                    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, dpi > 0 ? RESUNIT_INCH : RESUNIT_NONE) &&
                    TIFFSetField(t, TIFFTAG_SOFTWARE, "Pixadra");
    if (!ok) s.Fail("cannot set its fields");
    const std::size_t rowBytes = static_cast<std::size_t>((width + kSide - 1) / kSide) * kSide * 3;
    s.rows.assign(rowBytes * kSide, 0);
    s.packed.resize(static_cast<std::size_t>((width + kSide - 1) / kSide));
    s.team = std::make_unique<WorkerTeam>(WorkerTeam::DefaultParts());
}

TiffRowWriter::~TiffRowWriter() = default;

bool TiffRowWriter::BigTiff() const {
    return state_->big;
}

void TiffRowWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    TiffWriteState& s = *state_;
    if (count > s.height - s.next)
        throw PixadraError("More rows than the TIFF's " + std::to_string(s.height));
    const std::size_t rowBytes = s.rows.size() / kSide;
    for (int i = 0; i < count; ++i) {
        std::memcpy(s.rows.data() + static_cast<std::size_t>(s.buffered) * rowBytes,
                    rows + static_cast<std::size_t>(i) * stride, static_cast<std::size_t>(s.width) * 3);
        ++s.next;
        if (++s.buffered == kSide || s.next == s.height) WriteTileRow();
    }
}

void TiffRowWriter::WriteTileRow() {
    TiffWriteState& s = *state_;
    const std::size_t rowBytes = s.rows.size() / kSide;
    // Rows past the picture's end are zeros.
    std::fill(s.rows.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(s.buffered) * rowBytes),
              s.rows.end(), 0);
    const int columns = static_cast<int>(s.packed.size());
    std::atomic<int> nextColumn{0};
    std::atomic<bool> failed{false};
    s.team->Run([&](int) {
        std::vector<uint8_t> tile(kTileBytes);
        for (int c = nextColumn++; c < columns; c = nextColumn++) {
            for (int y = 0; y < kSide; ++y)
                std::memcpy(tile.data() + static_cast<std::size_t>(y) * kSide * 3,
                            s.rows.data() + static_cast<std::size_t>(y) * rowBytes +
                                static_cast<std::size_t>(c) * kSide * 3,
                            std::size_t{kSide} * 3);
            ToRgbPredicted(tile.data());
            bool done = false;
            try {
                done = Deflate(tile.data(), kTileBytes, s.packed[static_cast<std::size_t>(c)]);
            } catch (...) {
            }
            if (!done) {
                failed = true;
                return;
            }
        }
    });
    if (failed) s.Fail("a tile does not compress");
    for (int c = 0; c < columns; ++c) {
        std::vector<uint8_t>& out = s.packed[static_cast<std::size_t>(c)];
        const uint32_t index = TIFFComputeTile(s.tiff.get(), static_cast<uint32_t>(c * kSide),
                                               static_cast<uint32_t>(s.tileRow * kSide), 0, 0);
        if (TIFFWriteRawTile(s.tiff.get(), index, out.data(), static_cast<tmsize_t>(out.size())) < 0)
            s.Fail("a tile cannot be stored");
    }
    ++s.tileRow;
    s.buffered = 0;
}

void TiffRowWriter::Complete() {
    TiffWriteState& s = *state_;
    if (!s.closed) {
        if (s.next != s.height)
            throw PixadraError("The TIFF got " + std::to_string(s.next) + " of its " +
                               std::to_string(s.height) + " rows");
        if (!TIFFWriteDirectory(s.tiff.get()) || !s.stream.error.empty()) s.Fail("its directory");
        s.tiff.reset();  // TIFFClose: nothing left to write
        if (!s.stream.error.empty()) s.Fail("its end");
        s.closed = true;
        s.rows = {};
        s.packed = {};
    }
    s.file->Complete();
}

void TiffRowWriter::Publish() {
    Complete();
    state_->file->Publish();
}

int TiffRowWriter::TryPublish(const FileRenamer& rename) {
    Complete();
    return state_->file->TryPublish(rename);
}

}  // namespace pixadra
