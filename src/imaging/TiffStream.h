#pragma once
// libtiff over our own files: a TIFF handle whose reads and writes go through callbacks, with
// the library's errors kept as text instead of printed.
#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pixadra {

struct TiffStream {
    // Bytes at an offset; a write returns false when it failed (the reason in `error`).
    std::function<std::size_t(int64_t offset, void* data, std::size_t size)> read;
    std::function<bool(int64_t offset, const void* data, std::size_t size)> write;
    int64_t size = 0;      // the end of the bytes so far
    int64_t position = 0;  // where libtiff reads or writes next
    std::string error;     // libtiff's first error, or the write's
    // libtiff's first warning since it was last cleared: while a block decodes, a warning is
    // a damaged block (the JPEG codec only warns of data that ends early).
    std::string warning;
    bool cutShort = false;  // libtiff warned that a tag's data could not be read (past the end)
};

// The TIFF handle over `stream` in libtiff's `mode` ("r", "w", "w8" for BigTIFF); nullptr with
// stream.error set when libtiff refuses. TIFFClose does not close anything of ours.
TIFF* OpenTiffStream(const std::string& name, const char* mode, TiffStream& stream);

struct TiffCloser {
    void operator()(TIFF* tiff) const {
        if (tiff != nullptr) TIFFClose(tiff);
    }
};

// The most bytes of pixels one stored byte gives in `compression`; 0 where no useful bound is
// known.
int64_t MostExpansion(uint16_t compression);

// What the picture's pixels take uncompressed, in bytes.
int64_t RawBytes(TIFF* tiff, uint32_t width, uint32_t height);

}  // namespace pixadra
