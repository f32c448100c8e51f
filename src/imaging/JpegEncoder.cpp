/*
 * Encodes a Bitmap's BGR rows into a complete JPEG file held in a vector. EncodeJpeg checks the
 * size, connects a vector-growing destination to libjpeg, and sets the quality and an optional
 * JFIF density. It then writes the rows sixteen at a time and finishes the stream. Each libjpeg
 * call runs under JpegGuard, so a libjpeg error, including an allocation failure inside the
 * destination callbacks, jumps back and becomes a DecodeError. The three callbacks share the
 * output vector through VectorDestination, which libjpeg reaches only through cinfo->dest.
 */
#include "imaging/JpegEncoder.h"

#include <algorithm>
#include <new>
#include <string>

#include "imaging/JpegErrors.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

// The destination starts at 64 KiB and doubles each time libjpeg fills it, so 64 KiB becomes 128
// KiB, then 256 KiB; TermDestination trims the unused tail.
constexpr std::size_t kFirstBufferSize = 64 * 1024;

// A destination that grows a vector. Growing happens inside libjpeg, so a failed allocation is
// turned into a libjpeg error instead of an exception through C frames.
struct VectorDestination {
    // pub must stay the first member: DestinationOf casts libjpeg's cinfo->dest pointer back to
    // the whole VectorDestination.
    jpeg_destination_mgr pub{};
    std::vector<uint8_t>* bytes = nullptr;
};

VectorDestination* DestinationOf(j_compress_ptr cinfo) {
    return reinterpret_cast<VectorDestination*>(cinfo->dest);
}

// noexcept with a catch-all, because its callers run inside libjpeg and no exception may unwind
// through its C frames; the caller turns false into AbortJpeg.
bool Grow(std::vector<uint8_t>& bytes, std::size_t size) noexcept {
    try {
        bytes.resize(size);
        return true;
    } catch (...) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo) {
    VectorDestination* destination = DestinationOf(cinfo);
    if (!Grow(*destination->bytes, kFirstBufferSize))
        AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "out of memory");
    destination->pub.next_output_byte = destination->bytes->data();
    destination->pub.free_in_buffer = destination->bytes->size();
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
    VectorDestination* destination = DestinationOf(cinfo);
    std::vector<uint8_t>& bytes = *destination->bytes;
    // libjpeg calls this only when the whole buffer is full.
    const std::size_t used = bytes.size();
    // When libjpeg calls this, used equals the vector's size, so the vector doubles and writing
    // resumes just past the old data; 65536 used gives 131072 bytes with 65536 free.
    if (!Grow(bytes, used * 2)) AbortJpeg(reinterpret_cast<j_common_ptr>(cinfo), "out of memory");
    destination->pub.next_output_byte = bytes.data() + used;
    destination->pub.free_in_buffer = bytes.size() - used;
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
    VectorDestination* destination = DestinationOf(cinfo);
    // free_in_buffer is what libjpeg left unwritten, so the size minus it is the exact encoded
    // length.
    destination->bytes->resize(destination->bytes->size() - destination->pub.free_in_buffer);
}

struct CompressHandle {
    jpeg_compress_struct cinfo{};
    CompressHandle() = default;
    CompressHandle(const CompressHandle&) = delete;
    CompressHandle& operator=(const CompressHandle&) = delete;
    ~CompressHandle() { jpeg_destroy_compress(&cinfo); }
};

}  // namespace

// Keeps the limit published in the header equal to libjpeg's own, so the size check below matches
// the library's.
static_assert(kMaxJpegSide == JPEG_MAX_DIMENSION);

std::vector<uint8_t> EncodeJpeg(const Bitmap& bitmap, int quality, int dotsPerInch) {
    if (bitmap.Empty()) throw SizeError("Cannot encode an empty picture as JPEG");
    if (bitmap.Width() > JPEG_MAX_DIMENSION || bitmap.Height() > JPEG_MAX_DIMENSION) {
        throw SizeError("A picture of " + std::to_string(bitmap.Width()) + " x " +
                        std::to_string(bitmap.Height()) + " pixels is too large for a JPEG file");
    }
    std::vector<uint8_t> bytes;
    JpegErrorManager errors;
    VectorDestination destination;
    destination.bytes = &bytes;
    destination.pub.init_destination = InitDestination;
    destination.pub.empty_output_buffer = EmptyOutputBuffer;
    destination.pub.term_destination = TermDestination;
    CompressHandle handle;
    jpeg_compress_struct& cinfo = handle.cinfo;
    cinfo.err = InitJpegErrorManager(errors);
    // Out-of-range qualities are clamped, not refused: 0 becomes 1 and 150 becomes 100.
    const int clampedQuality = std::clamp(quality, 1, 100);

    bool ok = JpegGuard(errors, [&] {
        jpeg_create_compress(&cinfo);
        cinfo.dest = &destination.pub;
        cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
        cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_EXT_BGR;
        jpeg_set_defaults(&cinfo);
        // TRUE limits the quantisation tables to baseline values, so low qualities still give a
        // baseline file.
        jpeg_set_quality(&cinfo, clampedQuality, TRUE);
        if (dotsPerInch > 0) {
            cinfo.write_JFIF_header = TRUE;
            cinfo.density_unit = 1;  // dots per inch
            // The density field is 16-bit, so 70000 dots per inch is stored as 65535.
            cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(std::min(dotsPerInch, 65535));
        }
        jpeg_start_compress(&cinfo, TRUE);
    });
    constexpr int kRowsPerWrite = 16;
    JSAMPROW rows[kRowsPerWrite];
    while (ok && cinfo.next_scanline < cinfo.image_height) {
        const int first = static_cast<int>(cinfo.next_scanline);
        // The last batch is shorter: a height of 40 is written as 16, 16 and 8 rows.
        const int count = std::min(kRowsPerWrite, bitmap.Height() - first);
        // libjpeg only reads the rows; its interface lacks the const.
        for (int i = 0; i < count; ++i) rows[i] = const_cast<uint8_t*>(bitmap.Row(first + i));
        ok = JpegGuard(errors, [&] { jpeg_write_scanlines(&cinfo, rows, static_cast<JDIMENSION>(count)); });
    }
    // jpeg_finish_compress flushes the last data and calls TermDestination, which trims the
    // vector; it is skipped after any earlier failure.
    if (ok) ok = JpegGuard(errors, [&] { jpeg_finish_compress(&cinfo); });
    if (!ok) throw DecodeError(std::string("Cannot encode a picture as JPEG: ") + errors.message);
    return bytes;
}

}  // namespace pixadra
