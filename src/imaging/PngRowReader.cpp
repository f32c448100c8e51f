// The mosaic's own PNG layout (8-bit RGB, not interlaced) read row by row through libpng; every
// other PNG goes to the whole-picture reader. libpng reports errors by longjmp, so each call
// runs inside a guard whose frame holds nothing to destroy.
#include <png.h>

#include <string>

#include "imaging/MosaicReader.h"
#include "imaging/PngErrors.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

// Holds the source file, the byte offset that the next read callback starts at, and the two libpng
// structs. The destructor frees them together.
struct PngReadState : PngErrorHook {
    File file;
    int64_t position = 0;
    png_structp png = nullptr;
    png_infop info = nullptr;

    // When the info struct was never created, null is passed in its place, so only the read struct
    // is freed.
    ~PngReadState() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// This is libpng's read callback. An exception from the file keeps its text in message and leaves
// got at 0. Any short read then raises a libpng error, which the surrounding guard reports.
void ReadFromFile(png_structp png, png_bytep target, png_size_t length) {
    PngReadState* state = PngStateOf<PngReadState>(png);
    std::size_t got = 0;
    try {
        got = state->file.ReadAtMost(state->position, target, length);
    } catch (const std::exception& error) {
        state->message = error.what();
    }
    if (got < length) png_error(png, "the file ends early");
    // The offset moves on only after a full read, so the next call continues exactly where this
    // one stopped.
    state->position += static_cast<int64_t>(length);
}

class PngRowReader : public PictureRowReader {
  public:
    explicit PngRowReader(std::unique_ptr<PngReadState> state, int width, int height, int dpi)
        : state_(std::move(state)) {
        width_ = width;
        height_ = height;
        resolution_.dpi = dpi;
    }

    // The request is refused before any row is read. For example, with height 100 and 90 rows
    // already read, asking for 20 throws.
    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        if (count > height_ - next_)
            throw DecodeError("More rows asked for than \"" + state_->file.Path() + "\" has");
        PngReadState& state = *state_;
        for (int i = 0; i < count; ++i) {
            png_bytep row = rows + static_cast<std::size_t>(i) * stride;
            // Each row gets its own guard and lands stride bytes after the previous one. Because
            // of png_set_bgr, its bytes come blue, green, red.
            if (!PngGuard(state, [&] { png_read_row(state.png, row, nullptr); }))
                throw DecodeError("Cannot read the PNG picture \"" + state.file.Path() +
                                  "\": " + state.message);
        }
        // Rows handed out so far. They limit the next request.
        next_ += count;
    }

  private:
    std::unique_ptr<PngReadState> state_;
    int next_ = 0;
};

}  // namespace

// Returns null for any PNG this reader does not stream, leaving it to the whole-picture reader. A
// header libpng rejects throws DecodeError instead.
std::unique_ptr<PictureRowReader> OpenPngRowReader(const std::string& path) {
    auto state = std::make_unique<PngReadState>();
    state->file = File::OpenForReading(path);
    PngReadState& s = *state;
    s.png = CreatePngReadStruct(s);
    if (s.png) s.info = png_create_info_struct(s.png);
    // A struct that could not be created is reported as lack of memory.
    if (!s.png || !s.info) throw std::bad_alloc();
    png_uint_32 width = 0, height = 0, xPerUnit = 0, yPerUnit = 0;
    int bitDepth = 0, colourType = 0, interlace = 0, unit = 0;
    bool hasPhys = false;
    if (!PngGuard(s, [&] {
            png_set_read_fn(s.png, nullptr, ReadFromFile);
            // libpng's own size limits are raised to PNG's maximum, so the size claim is judged by
            // CheckRowClaim below.
            png_set_user_limits(s.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
            png_read_info(s.png, s.info);
            png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr,
                         nullptr);
            hasPhys = png_get_pHYs(s.png, s.info, &xPerUnit, &yPerUnit, &unit) != 0;
            png_set_bgr(s.png);
        }))
        throw DecodeError("Cannot read the PNG picture \"" + path + "\": " + s.message);
    // The size checks keep the later casts to int in range. CheckRowClaim then bounds the pixels
    // by the file size: a 1000-byte file may claim up to 1000 * 1032 / 3 = 344000 pixels.
    if (bitDepth != 8 || colourType != PNG_COLOR_TYPE_RGB || interlace != PNG_INTERLACE_NONE ||
        png_get_valid(s.png, s.info, PNG_INFO_tRNS) != 0 || width > INT32_MAX || height > INT32_MAX)
        return nullptr;
    // Deflate turns one byte into at most 1032.
    CheckRowClaim("PNG", path, width, height, s.file.Size() * 1032 / 3);
    // Only a pHYs chunk in metres gives a resolution, taken from its horizontal density. Otherwise
    // dpi is 0.
    const int dpi = hasPhys && unit == PNG_RESOLUTION_METER ? DpiOfPixelsPerMetre(xPerUnit) : 0;
    // The reader takes ownership of the file and the libpng structs.
    return std::make_unique<PngRowReader>(std::move(state), static_cast<int>(width), static_cast<int>(height),
                                          dpi);
}

}  // namespace pixadra
