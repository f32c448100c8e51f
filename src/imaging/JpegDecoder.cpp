// JPEG decoding through libjpeg: greyscale, YCbCr, RGB, CMYK and YCCK, baseline, progressive and
// arithmetic coded, straight into the rows of a 24-bit Bitmap.
#include <algorithm>
#include <string>
#include <vector>

#include "imaging/JpegErrors.h"
#include "imaging/JpegLimits.h"
#include "imaging/JpegScale.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

// Rows handed to libjpeg per read; the CMYK scratch buffer holds this many rows of four bytes per
// pixel.
constexpr JDIMENSION kRowsPerRead = 16;

// The library handle; destroying a zeroed or half-built handle is safe.
struct DecompressHandle {
    jpeg_decompress_struct cinfo{};
    DecompressHandle() = default;
    DecompressHandle(const DecompressHandle&) = delete;
    DecompressHandle& operator=(const DecompressHandle&) = delete;
    ~DecompressHandle() { jpeg_destroy_decompress(&cinfo); }
};

// handle_ is declared last, so it is destroyed first, while the error manager and the work limit
// that its cinfo points at are still alive.
class Decompressor {
  public:
    // Reads the header; throws DecodeError.
    Decompressor(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling)
        : what_(what) {
        // Installed before jpeg_create_decompress, because the create call reports its own
        // failures through cinfo.err.
        handle_.cinfo.err = InitJpegErrorManager(errors_);
        errors_.endOfDataIsFatal = true;
        if (size == 0) Fail("the file is empty");
        jpeg_decompress_struct& cinfo = handle_.cinfo;
        Run([&] { jpeg_create_decompress(&cinfo); });
        cinfo.err = &errors_.pub;
        // After creation, because the limit sets cinfo.mem, and before the header is read, so the
        // scan counting and the memory bound cover the whole decode.
        LimitJpegWork(cinfo, limit_, ceiling);
        Run([&] {
            jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
            // TRUE makes a stream that holds only tables, with no picture, an error.
            jpeg_read_header(&cinfo, TRUE);
        });
    }

    jpeg_decompress_struct& Info() { return handle_.cinfo; }

    template <class Call>
    void Run(Call&& call) {
        // JpegGuard returns false after libjpeg jumps back, and the message the error manager
        // recorded becomes the DecodeError.
        if (!JpegGuard(errors_, call)) Fail(errors_.message);
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw DecodeError("Cannot read the JPEG picture \"" + what_ + "\": " + reason);
    }

  private:
    std::string what_;
    JpegErrorManager errors_;
    JpegWorkLimit limit_;
    DecompressHandle handle_;
};

// Inverted CMYK (as Adobe applications store it) turns into RGB by R = C * K / 255; plain CMYK
// by R = (255 - C) * (255 - K) / 255.
void CmykRowToBgr(const uint8_t* cmyk, uint8_t* bgr, int width, bool inverted) {
    // XOR with 255 equals 255 - v for a byte, so plain CMYK is first turned into the inverted form
    // and one formula serves both. Plain C=M=Y=K=0 gives (255 * 255 + 127) / 255 = 255, which is
    // white.
    const int flip = inverted ? 0 : 255;
    for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        const int k = cmyk[3] ^ flip;
        // The +127 rounds to the nearest value; inverted Y=128 and K=255 gives blue (128 * 255 +
        // 127) / 255 = 128. Byte 2 is Y and becomes blue, the first BGR byte.
        bgr[0] = static_cast<uint8_t>(((cmyk[2] ^ flip) * k + 127) / 255);
        bgr[1] = static_cast<uint8_t>(((cmyk[1] ^ flip) * k + 127) / 255);
        bgr[2] = static_cast<uint8_t>(((cmyk[0] ^ flip) * k + 127) / 255);
    }
}

}  // namespace

Bitmap DecodeJpeg(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling) {
    // With no chooser, the picture is decoded at full size.
    return DecodeJpegScaled(data, size, what, ceiling, nullptr);
}

Bitmap DecodeJpegScaled(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                        const JpegScaleChoice& choose) {
    Decompressor jpeg(data, size, what, ceiling);
    jpeg_decompress_struct& cinfo = jpeg.Info();
    bool cmyk = false;
    // libjpeg converts grey, YCbCr and RGB straight into BGR rows. YCCK is asked for as CMYK,
    // which libjpeg converts, and the CMYK rows are turned into BGR here.
    switch (cinfo.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            cinfo.out_color_space = JCS_EXT_BGR;
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            cinfo.out_color_space = JCS_CMYK;
            cmyk = true;
            break;
        default:
            jpeg.Fail("unsupported colour space with " + std::to_string(cinfo.num_components) +
                      " components");
    }
    // Checked after the header but before jpeg_start_decompress, so an oversized or impossible
    // claim is refused before libjpeg allocates for the picture.
    CheckJpegClaim(cinfo, static_cast<int64_t>(size), what, ceiling);
    if (choose) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned>(
            choose(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height)));
    }
    jpeg.Run([&] { jpeg_start_decompress(&cinfo); });

    // Sized from the output dimensions, which jpeg_start_decompress computed with any scale
    // applied.
    Bitmap bitmap(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
    const int width = bitmap.Width();
    std::vector<uint8_t> cmykRows;
    if (cmyk) cmykRows.resize(static_cast<std::size_t>(width) * 4 * kRowsPerRead);
    JSAMPROW rows[kRowsPerRead];
    while (cinfo.output_scanline < cinfo.output_height) {
        const JDIMENSION first = cinfo.output_scanline;
        const JDIMENSION count = std::min(kRowsPerRead, cinfo.output_height - first);
        for (JDIMENSION i = 0; i < count; ++i) {
            // BGR output goes straight into the bitmap; CMYK output goes into scratch rows and is
            // converted below.
            rows[i] = cmyk ? cmykRows.data() + static_cast<std::size_t>(width) * 4 * i
                           : bitmap.Row(static_cast<int>(first + i));
        }
        JDIMENSION got = 0;
        jpeg.Run([&] { got = jpeg_read_scanlines(&cinfo, rows, count); });
        // If no rows were returned, output_scanline would not advance and the loop would never
        // end.
        if (got == 0) jpeg.Fail("the picture data ends early");
        for (JDIMENSION i = 0; cmyk && i < got; ++i) {
            // The Adobe marker selects the inverted CMYK formula.
            CmykRowToBgr(rows[i], bitmap.Row(static_cast<int>(first + i)), width, cinfo.saw_Adobe_marker);
        }
    }
    // The trailer after the last row is not read: the picture is complete.
    return bitmap;
}

// Only the header is read, under the largest ceiling; no claim check is made.
void ReadJpegSize(const uint8_t* data, std::size_t size, int& width, int& height, const std::string& what) {
    Decompressor jpeg(data, size, what, kLargestPictureCeiling);
    width = static_cast<int>(jpeg.Info().image_width);
    height = static_cast<int>(jpeg.Info().image_height);
}

}  // namespace pixadra
