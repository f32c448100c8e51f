// JPEG files read row by row through libjpeg, in colour or grey; CMYK and YCCK go to the
// whole-picture reader.
#include <string>

#include "imaging/JpegErrors.h"
#include "imaging/JpegLimits.h"
#include "imaging/MosaicReader.h"
#include "support/Errors.h"
#include "support/File.h"

namespace pixadra {
namespace {

// Bytes read from the file on each refill of libjpeg's input.
constexpr std::size_t kBufferSize = 256 * 1024;

struct JpegReadState;

// What libjpeg's source pointer points at: its manager and, beside it, our state.
struct JpegSource {
    // pub must stay first, because StateOf casts cinfo->src back to JpegSource; state points back
    // to the JpegReadState that contains it.
    jpeg_source_mgr pub{};
    JpegReadState* state = nullptr;
};

// Lives on the heap behind a unique_ptr, so the addresses libjpeg holds into it (source, errors,
// limit) stay valid when ownership moves into the reader.
struct JpegReadState {
    JpegSource source{};
    JpegErrorManager errors{};
    JpegWorkLimit limit;
    // The destructor body destroys cinfo before any member is destroyed, so the error manager and
    // the source it points at are still alive then.
    jpeg_decompress_struct cinfo{};
    File file;
    // File offset of the next read; it grows by the bytes each read returns.
    int64_t position = 0;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferSize);
    // Holds the file error's own text, which the thrown DecodeError uses instead of the generic
    // "read failed" message.
    std::string readError;

    ~JpegReadState() { jpeg_destroy_decompress(&cinfo); }
};

JpegReadState& StateOf(j_decompress_ptr cinfo) {
    return *reinterpret_cast<JpegSource*>(cinfo->src)->state;
}

void InitSource(j_decompress_ptr) {}

// noexcept with a catch, because it runs inside libjpeg; the error is recorded and the caller
// aborts through libjpeg instead.
bool ReadMore(JpegReadState& state, std::size_t& got) noexcept {
    try {
        got = state.file.ReadAtMost(state.position, state.buffer.data(), state.buffer.size());
        state.position += static_cast<int64_t>(got);
        return true;
    } catch (const std::exception& error) {
        state.readError = error.what();
        return false;
    }
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
    JpegReadState& state = StateOf(cinfo);
    std::size_t got = 0;
    if (!ReadMore(state, got)) AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "read failed");
    // The end of the data before the end of the picture is an error: a cut file is no mosaic.
    if (got == 0) AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "the file ends early");
    state.source.pub.next_input_byte = state.buffer.data();
    state.source.pub.bytes_in_buffer = got;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
    jpeg_source_mgr& source = StateOf(cinfo).source.pub;
    // A skip longer than the buffered bytes discards the buffer and refills until the rest fits.
    // Skipping 300000 bytes with 1000 buffered refills once with 262144 bytes, then advances 36856
    // bytes into them. Since a refill aborts at the end of the file, skipping past the end fails.
    while (count > static_cast<long>(source.bytes_in_buffer)) {
        count -= static_cast<long>(source.bytes_in_buffer);
        source.bytes_in_buffer = 0;
        FillInputBuffer(cinfo);
    }
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

class JpegRowReader : public PictureRowReader {
  public:
    explicit JpegRowReader(std::unique_ptr<JpegReadState> state) : state_(std::move(state)) {
        const jpeg_decompress_struct& cinfo = state_->cinfo;
        width_ = static_cast<int>(cinfo.output_width);
        height_ = static_cast<int>(cinfo.output_height);
        // JFIF unit 1 is dots per inch and unit 2 is dots per centimetre; 118 per centimetre is
        // passed on as 11800 per metre.
        if (cinfo.saw_JFIF_marker && cinfo.density_unit == 1) resolution_.dpi = cinfo.X_density;
        if (cinfo.saw_JFIF_marker && cinfo.density_unit == 2)
            resolution_.dpi = DpiOfPixelsPerMetre(int64_t{cinfo.X_density} * 100);
    }

    void ReadRows(uint8_t* rows, std::size_t stride, int count) override {
        JpegReadState& s = *state_;
        // output_scanline counts the rows already delivered, so a request beyond the rest is
        // refused before any decoding.
        if (count > height_ - static_cast<int>(s.cinfo.output_scanline))
            throw DecodeError("More rows asked for than \"" + s.file.Path() + "\" has");
        for (int i = 0; i < count;) {
            JSAMPROW row = rows + static_cast<std::size_t>(i) * stride;
            JDIMENSION got = 0;
            // Rows are read one at a time into the caller's stride; got of 0 is an error, because
            // otherwise the loop would not advance.
            if (!JpegGuard(s.errors, [&] { got = jpeg_read_scanlines(&s.cinfo, &row, 1); }) || got == 0) {
                throw DecodeError("Cannot read the JPEG picture \"" + s.file.Path() + "\": " +
                                  (s.readError.empty() ? std::string(s.errors.message) : s.readError));
            }
            i += static_cast<int>(got);
        }
    }

  private:
    std::unique_ptr<JpegReadState> state_;
};

}  // namespace

std::unique_ptr<PictureRowReader> OpenJpegRowReader(const std::string& path, int64_t ceiling) {
    auto state = std::make_unique<JpegReadState>();
    JpegReadState& s = *state;
    s.file = File::OpenForReading(path);
    s.source.state = &s;
    s.source.pub.init_source = InitSource;
    s.source.pub.fill_input_buffer = FillInputBuffer;
    s.source.pub.skip_input_data = SkipInputData;
    s.source.pub.resync_to_restart = jpeg_resync_to_restart;
    s.source.pub.term_source = TermSource;
    s.cinfo.err = InitJpegErrorManager(s.errors);
    s.errors.endOfDataIsFatal = true;
    bool colour = false;
    bool multipleScans = false;
    bool headerRead = JpegGuard(s.errors, [&] {
        jpeg_create_decompress(&s.cinfo);
        // After creation, because it sets cinfo.mem, and before the header is read, so the limits
        // cover every scan.
        LimitJpegWork(s.cinfo, s.limit, ceiling);
        s.cinfo.src = &s.source.pub;
        jpeg_read_header(&s.cinfo, TRUE);
        // Asked before decompression starts, because the size check below depends on it.
        multipleScans = jpeg_has_multiple_scans(&s.cinfo);
    });
    if (headerRead) {
        // A file of one scan is decoded a few rows at a time, however large; one of several
        // scans (progressive, or sequential scans of one component each) is held whole as
        // coefficients by libjpeg, so it must stay within the ceiling like any picture.
        if (multipleScans)
            CheckJpegClaim(s.cinfo, s.file.Size(), path, ceiling);
        else
            CheckRowClaim("JPEG", path, s.cinfo.image_width, s.cinfo.image_height,
                          MostJpegPixels(s.cinfo, s.file.Size()));
    }
    const bool ok = headerRead && JpegGuard(s.errors, [&] {
                        // Only these colour spaces are started; for any other, colour stays false
                        // and no reader is returned.
                        colour = s.cinfo.jpeg_color_space == JCS_YCbCr ||
                                 s.cinfo.jpeg_color_space == JCS_RGB ||
                                 s.cinfo.jpeg_color_space == JCS_GRAYSCALE;
                        if (colour) {
                            s.cinfo.out_color_space = JCS_EXT_BGR;
                            jpeg_start_decompress(&s.cinfo);
                        }
                    });
    if (!ok) {
        throw DecodeError("Cannot read the JPEG picture \"" + path +
                          "\": " + (s.readError.empty() ? std::string(s.errors.message) : s.readError));
    }
    // nullptr tells the caller to use the whole-picture reader; state and its libjpeg handle are
    // destroyed here.
    if (!colour) return nullptr;
    // The state moves to the reader without changing address, so libjpeg's pointers into it stay
    // valid.
    return std::make_unique<JpegRowReader>(std::move(state));
}

}  // namespace pixadra
