// PNG decoding through libpng: every colour type and bit depth, interlaced or not. Pixels with
// alpha (or a tRNS entry) are composited over white; gamma chunks are ignored, so the stored
// values are what the picture shows.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "imaging/PngErrors.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

// Deflate turns one byte into at most 1032, so N bytes of file cannot hold more than 1032 * N
// bytes of rows (a filter byte per row aside).
constexpr int64_t kInflateRatio = 1032;
constexpr std::size_t kRowsPerRead = 16;

// Ancillary chunks the reader has no use for, as libpng lists chunk names.
constexpr png_byte kIgnoredChunks[] = {'t', 'E', 'X', 't', 0,   'z', 'T', 'X', 't', 0,   'i', 'T', 'X', 't',
                                       0,   'i', 'C', 'C', 'P', 0,   's', 'P', 'L', 'T', 0,   'e', 'X', 'I',
                                       'f', 0,   'h', 'I', 'S', 'T', 0,   't', 'I', 'M', 'E', 0};

struct PngState : PngErrorHook {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
    // Rows of every pass still to be decoded; once there are none, nothing more is read.
    int64_t rowsToDecode = 0;
    bool rowsComplete = false;
    bool stoppedAfterRows = false;  // libpng asked for image data past the complete rows
};

void ReadFromMemory(png_structp png, png_bytep target, png_size_t length) {
    PngState* state = PngStateOf<PngState>(png);
    // After the last row libpng inflates the rest of the image data to its end, which a few
    // megabytes can stretch to gigabytes of zeros; the picture is complete, so that is cut off.
    if (state->rowsComplete) {
        state->stoppedAfterRows = true;
        png_error(png, "the picture is complete");
    }
    if (length > state->size - state->position) png_error(png, "the file ends early");
    std::memcpy(target, state->data + state->position, length);
    state->position += length;
}

// Called for every decoded row of every pass, after its data is inflated and before libpng
// hands it out and goes on reading.
void CountRow(png_structp png, png_row_infop, png_bytep) {
    PngState* state = PngStateOf<PngState>(png);
    if (--state->rowsToDecode == 0) state->rowsComplete = true;
}

// The rows libpng decodes: every row, or the rows of the Adam7 passes that have pixels.
int64_t DecodedRows(png_uint_32 width, png_uint_32 height, bool interlaced) {
    if (!interlaced) return height;
    int64_t rows = 0;
    for (int pass = 0; pass < 7; ++pass) {
        if (PNG_PASS_COLS(width, pass) > 0) rows += PNG_PASS_ROWS(height, pass);
    }
    return rows;
}

// The image data that was not inflated must still be whole, its checksums right, as when libpng
// reads it to its end: every IDAT chunk lies inside the file with the CRC it claims. What follows
// the last IDAT chunk is not read. Empty when sound, else why not.
std::string DamageOfImageData(const uint8_t* data, std::size_t size) {
    constexpr uint32_t kIdat = 0x49444154;  // "IDAT"
    bool inImageData = false;
    for (std::size_t at = 8; at + 8 <= size;) {
        const uint32_t length = GetBE32(data + at);
        const bool idat = GetBE32(data + at + 4) == kIdat;
        if (!idat && inImageData) break;
        if (length > size - at - 8 || size - at - 8 - length < 4) return "the file ends early";
        if (idat) {
            inImageData = true;
            const uLong crc = crc32(0, data + at + 4, 4 + length);
            if (crc != GetBE32(data + at + 8 + length)) return "IDAT: CRC error";
        }
        at += 12 + std::size_t{length};
    }
    return "";
}

struct ReadHandle {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ReadHandle() = default;
    ReadHandle(const ReadHandle&) = delete;
    ReadHandle& operator=(const ReadHandle&) = delete;
    ~ReadHandle() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

uint8_t OverWhite(unsigned colour, unsigned alpha) {
    return static_cast<uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

void CompositeRowOverWhite(const uint8_t* bgra, uint8_t* bgr, int width) {
    for (int x = 0; x < width; ++x, bgra += 4, bgr += 3) {
        const unsigned alpha = bgra[3];
        bgr[0] = OverWhite(bgra[0], alpha);
        bgr[1] = OverWhite(bgra[1], alpha);
        bgr[2] = OverWhite(bgra[2], alpha);
    }
}

}  // namespace

Bitmap DecodePng(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling) {
    auto fail = [&what](const std::string& reason) {
        return DecodeError("Cannot read the PNG picture \"" + what + "\": " + reason);
    };
    PngState state;
    state.data = data;
    state.size = size;
    ReadHandle handle;
    handle.png = CreatePngReadStruct(state);
    if (handle.png) handle.info = png_create_info_struct(handle.png);
    if (!handle.png || !handle.info) throw fail("out of memory");
    png_structp png = handle.png;
    png_infop info = handle.info;

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    if (!PngGuard(state, [&] {
            png_set_read_fn(png, nullptr, ReadFromMemory);
            // Texts, profiles and the like are not used; skipped unread, their stated length cannot
            // make libpng allocate for them (a forged one once asked for a gigabyte).
            png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks,
                                        static_cast<int>(sizeof kIgnoredChunks / 5));
            // No chunk can be longer than the file.
            png_set_chunk_malloc_max(png, std::max<png_alloc_size_t>(size, 1));
            png_read_info(png, info);
            png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
        })) {
        throw fail(state.message);
    }
    const int64_t bitsPerPixel = int64_t{png_get_channels(png, info)} * bitDepth;
    const int64_t bytes = static_cast<int64_t>(size);
    CheckPictureClaim({"PNG", what, width, height, bytes, kInflateRatio * bytes * 8 / bitsPerPixel, ceiling});

    std::size_t rowBytes = 0;
    int channels = 0;
    int passes = 1;
    if (!PngGuard(state, [&] {
            png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, tRNS to alpha
            png_set_scale_16(png);
            png_set_gray_to_rgb(png);
            png_set_bgr(png);
            passes = png_set_interlace_handling(png);
            png_set_read_user_transform_fn(png, CountRow);
            png_read_update_info(png, info);
            rowBytes = png_get_rowbytes(png, info);
            channels = png_get_channels(png, info);
        })) {
        throw fail(state.message);
    }
    if ((channels != 3 && channels != 4) || rowBytes != std::size_t{width} * channels) {
        throw fail("unexpected row layout");
    }

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    // Rows without alpha go straight into the bitmap. Rows with alpha wait in BGRA: a block at a
    // time, or the whole picture when interlaced, since later passes fill in earlier rows.
    const bool alpha = channels == 4;
    const bool whole = alpha && passes > 1;
    std::vector<uint8_t> bgra;
    if (alpha) bgra.resize(rowBytes * (whole ? static_cast<std::size_t>(h) : kRowsPerRead));
    state.rowsToDecode = DecodedRows(width, height, passes > 1);
    png_bytep rows[kRowsPerRead];
    bool ok = true;
    for (int pass = 0; ok && pass < passes && !state.rowsComplete; ++pass) {
        for (int first = 0; ok && first < h && !state.rowsComplete; first += static_cast<int>(kRowsPerRead)) {
            const int count = std::min(static_cast<int>(kRowsPerRead), h - first);
            for (int i = 0; i < count; ++i) {
                rows[i] = !alpha ? bitmap.Row(first + i)
                                 : bgra.data() + rowBytes * static_cast<std::size_t>(whole ? first + i : i);
            }
            // Stopped once the rows are complete, this call has delivered the last of them.
            ok = PngGuard(state,
                          [&] { png_read_rows(png, rows, nullptr, static_cast<png_uint_32>(count)); }) ||
                 state.rowsComplete;
            for (int i = 0; ok && alpha && !whole && i < count; ++i) {
                CompositeRowOverWhite(rows[i], bitmap.Row(first + i), w);
            }
        }
    }
    for (int y = 0; ok && whole && y < h; ++y) {
        CompositeRowOverWhite(bgra.data() + rowBytes * static_cast<std::size_t>(y), bitmap.Row(y), w);
    }
    if (!ok) throw fail(state.message);
    if (state.stoppedAfterRows) {
        if (const std::string damage = DamageOfImageData(data, size); !damage.empty()) throw fail(damage);
    }
    // The chunks after the picture data are not read: the picture is complete.
    return bitmap;
}

}  // namespace pixadra
