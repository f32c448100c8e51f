/*
 * Streams a picture into a JPEG file through libjpeg, using its own destination manager. The
 * constructor checks the size, sets up compression and starts it. AddRows feeds scanlines in
 * batches. Complete finishes the stream and then completes the AtomicFileWriter, and Publish or
 * TryPublish puts the file in place. Every libjpeg call runs inside JpegGuard, so a libjpeg error
 * becomes a false result, and Check turns that into a FileError carrying either the file write's
 * own message or libjpeg's. Compressed bytes collect in a 256 KiB buffer and go to the file
 * whenever libjpeg fills it, and once more at the end.
 */
#include "imaging/JpegRowWriter.h"

#include <algorithm>
#include <vector>

#include "imaging/JpegErrors.h"
#include "imaging/MosaicFormat.h"
#include "support/AtomicFileWriter.h"
#include "support/Errors.h"

namespace pixadra {

namespace {
// Each write to the file is one full buffer of this many bytes, except the last, which takes only
// what was filled.
constexpr std::size_t kBufferSize = 256 * 1024;
}

struct JpegWriteState;

// What libjpeg's destination pointer points at: its manager and, beside it, our state.
struct JpegDestination {
    // pub is the first member, so the jpeg_destination_mgr pointer libjpeg keeps in cinfo->dest is
    // also the address of the whole JpegDestination, which StateOf relies on when it casts back.
    jpeg_destination_mgr pub{};
    JpegWriteState* state = nullptr;
};

struct JpegWriteState {
    JpegDestination destination{};
    JpegErrorManager errors{};
    jpeg_compress_struct cinfo{};
    std::unique_ptr<AtomicFileWriter> file;
    std::vector<uint8_t> buffer = std::vector<uint8_t>(kBufferSize);
    // Filled by WriteOut when the file write throws, so the message reports the file's own reason
    // rather than only libjpeg's.
    std::string writeError;
    std::string path;
    int32_t height = 0;
    // Set once jpeg_finish_compress has succeeded, so a later Complete (Publish calls it again)
    // completes the file without finishing the stream twice.
    bool finished = false;

    ~JpegWriteState() { jpeg_destroy_compress(&cinfo); }

    // Turns a false result from JpegGuard into a FileError naming the path; a recorded write
    // failure takes precedence over libjpeg's message.
    void Check(bool ok) const {
        if (ok) return;
        throw FileError("Cannot write the JPEG file \"" + path +
                        "\": " + (writeError.empty() ? std::string(errors.message) : writeError));
    }
};

namespace {

JpegWriteState& StateOf(j_compress_ptr cinfo) {
    // Valid because cinfo->dest is set to destination.pub, the first member of a JpegDestination
    // whose state points back here.
    return *reinterpret_cast<JpegDestination*>(cinfo->dest)->state;
}

// Called by libjpeg from jpeg_start_compress and by EmptyOutputBuffer after each flush; it hands
// libjpeg the whole buffer again.
void InitDestination(j_compress_ptr cinfo) {
    JpegWriteState& state = StateOf(cinfo);
    state.destination.pub.next_output_byte = state.buffer.data();
    state.destination.pub.free_in_buffer = state.buffer.size();
}

// Our exceptions must not cross libjpeg's C frames: a failed write becomes a libjpeg error.
bool WriteOut(JpegWriteState& state, std::size_t size) noexcept {
    try {
        state.file->Write(state.buffer.data(), size);
        return true;
    } catch (const std::exception& error) {
        state.writeError = error.what();
        return false;
    }
}

// libjpeg calls this when the buffer is full, so the whole buffer is written. On a failed write
// AbortJpeg raises a libjpeg error, which JpegGuard reports and Check turns into a FileError.
// Returning TRUE tells libjpeg the data was taken.
boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    JpegWriteState& state = StateOf(cinfo);
    if (!WriteOut(state, state.buffer.size()))
        AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "write failed");
    InitDestination(cinfo);
    return TRUE;
}

// Runs inside jpeg_finish_compress and writes only the filled part: with 1000 bytes still free of
// 262144, 261144 bytes go out.
void TermDestination(j_compress_ptr cinfo) {
    JpegWriteState& state = StateOf(cinfo);
    if (!WriteOut(state, state.buffer.size() - state.destination.pub.free_in_buffer))
        AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "write failed");
}

}  // namespace

// Ties the limit checked in the constructor to libjpeg's own, so the check refuses exactly what
// libjpeg could not write.
static_assert(kMaxJpegMosaicSide == JPEG_MAX_DIMENSION);

JpegRowWriter::JpegRowWriter(const std::string& path, int32_t width, int32_t height, int dpi, int quality)
    : state_(std::make_unique<JpegWriteState>()) {
    // Checked before any file is started, so an impossible size throws SizeError and leaves
    // nothing behind.
    if (width <= 0 || height <= 0 || width > kMaxJpegMosaicSide || height > kMaxJpegMosaicSide)
        throw SizeError("A JPEG file cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels (at most " + std::to_string(kMaxJpegMosaicSide) + " a side)");
    JpegWriteState& s = *state_;
    s.path = path;
    s.height = height;
    s.file = std::make_unique<AtomicFileWriter>(path);
    s.destination.state = &s;
    s.destination.pub.init_destination = InitDestination;
    s.destination.pub.empty_output_buffer = EmptyOutputBuffer;
    s.destination.pub.term_destination = TermDestination;
    jpeg_compress_struct& cinfo = s.cinfo;
    // The error manager must be in place before jpeg_create_compress, which already reports errors
    // through it.
    cinfo.err = InitJpegErrorManager(s.errors);
    s.Check(JpegGuard(s.errors, [&] {
        jpeg_create_compress(&cinfo);
        // Set after jpeg_create_compress, which clears the struct's other fields.
        cinfo.dest = &s.destination.pub;
        cinfo.image_width = static_cast<JDIMENSION>(width);
        cinfo.image_height = static_cast<JDIMENSION>(height);
        cinfo.input_components = 3;
        // Input rows are read as three bytes per pixel in blue, green, red order.
        cinfo.in_color_space = JCS_EXT_BGR;
        // jpeg_set_defaults chooses its settings from in_color_space, so it must follow it;
        // quality and sampling are overridden after it.
        jpeg_set_defaults(&cinfo);
        // Out-of-range quality is clamped, so 0 becomes 1 and 150 becomes 100; TRUE limits the
        // tables to baseline values.
        jpeg_set_quality(&cinfo, std::clamp(quality, 1, 100), TRUE);
        // Colour at full resolution: a mosaic's colour changes sharply at every tile's edge,
        // where halved colour would bleed from one tile into the next.
        cinfo.comp_info[0].h_samp_factor = 1;
        cinfo.comp_info[0].v_samp_factor = 1;
        if (dpi > 0) {
            cinfo.density_unit = 1;  // dots per inch
            // The density field has 16 bits, so a larger dpi is capped at 65535.
            cinfo.X_density = static_cast<UINT16>(std::min(dpi, 65535));
            cinfo.Y_density = cinfo.X_density;
        }
        // Writes the headers through InitDestination; from here on only AddRows and Complete may
        // touch cinfo.
        jpeg_start_compress(&cinfo, TRUE);
    }));
}

JpegRowWriter::~JpegRowWriter() = default;

void JpegRowWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    JpegWriteState& s = *state_;
    // next_scanline counts the rows libjpeg has taken. With height 100 and 90 rows taken, a count
    // of 11 is refused before any row is written.
    if (count > s.height - static_cast<int32_t>(s.cinfo.next_scanline))
        throw PixadraError("More rows than the JPEG's " + std::to_string(s.height));
    // Rows go to libjpeg in batches of at most 16 pointers, held on the stack, so any count needs
    // no allocation.
    constexpr int kRowsPerWrite = 16;
    JSAMPROW pointers[kRowsPerWrite];
    for (int done = 0; done < count;) {
        const int n = std::min(kRowsPerWrite, count - done);
        // libjpeg only reads the rows; its interface lacks the const.
        for (int i = 0; i < n; ++i)
            pointers[i] = const_cast<uint8_t*>(rows + static_cast<std::size_t>(done + i) * stride);
        // Each batch runs under its own guard, so an error stops at the failing batch with the
        // earlier rows already compressed.
        s.Check(JpegGuard(s.errors,
                          [&] { jpeg_write_scanlines(&s.cinfo, pointers, static_cast<JDIMENSION>(n)); }));
        done += n;
    }
}

void JpegRowWriter::Complete() {
    JpegWriteState& s = *state_;
    if (!s.finished) {
        // A stream short of rows is refused with the count reached, before libjpeg is asked to
        // finish it.
        if (static_cast<int32_t>(s.cinfo.next_scanline) != s.height)
            throw PixadraError("The JPEG got " + std::to_string(s.cinfo.next_scanline) + " of its " +
                               std::to_string(s.height) + " rows");
        s.Check(JpegGuard(s.errors, [&] { jpeg_finish_compress(&s.cinfo); }));
        s.finished = true;
    }
    // Runs on every call, even when the JPEG was finished earlier.
    s.file->Complete();
}

void JpegRowWriter::Publish() {
    // Completes first, so a caller may publish without calling Complete itself.
    Complete();
    state_->file->Publish();
}

int JpegRowWriter::TryPublish(const FileRenamer& rename) {
    Complete();
    return state_->file->TryPublish(rename);
}

}  // namespace pixadra
