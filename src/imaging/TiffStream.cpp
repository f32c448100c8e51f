#include "imaging/TiffStream.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace pixadra {
namespace {

TiffStream& StreamOf(thandle_t handle) {
    return *static_cast<TiffStream*>(handle);
}

tmsize_t Read(thandle_t handle, void* data, tmsize_t size) {
    TiffStream& stream = StreamOf(handle);
    if (!stream.read || size < 0) return -1;
    try {
        const std::size_t done = stream.read(stream.position, data, static_cast<std::size_t>(size));
        stream.position += static_cast<int64_t>(done);
        return static_cast<tmsize_t>(done);
    } catch (const std::exception& error) {
        if (stream.error.empty()) stream.error = error.what();
        return -1;
    }
}

tmsize_t Write(thandle_t handle, void* data, tmsize_t size) {
    TiffStream& stream = StreamOf(handle);
    if (!stream.write || size < 0) return -1;
    try {
        if (!stream.write(stream.position, data, static_cast<std::size_t>(size))) return -1;
    } catch (const std::exception& error) {
        if (stream.error.empty()) stream.error = error.what();
        return -1;
    }
    stream.position += size;
    if (stream.position > stream.size) stream.size = stream.position;
    return size;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    TiffStream& stream = StreamOf(handle);
    const auto signedOffset = static_cast<int64_t>(offset);
    switch (whence) {
        case SEEK_SET:
            stream.position = signedOffset;
            break;
        case SEEK_CUR:
            stream.position += signedOffset;
            break;
        case SEEK_END:
            stream.position = stream.size + signedOffset;
            break;
        default:
            return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(stream.position);
}

int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return static_cast<toff_t>(StreamOf(handle).size);
}

int Map(thandle_t, void**, toff_t*) {
    return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

// libtiff's message is a printf format with its arguments; the first one is kept.
__attribute__((format(printf, 3, 0))) void KeepFirst(std::string& kept, const char* module,
                                                     const char* format, va_list args) {
    if (!kept.empty()) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    kept = (module != nullptr ? std::string(module) + ": " : std::string()) + text;
}

__attribute__((format(printf, 4, 0))) int KeepError(TIFF*, void* user, const char* module, const char* format,
                                                    va_list args) {
    KeepFirst(static_cast<TiffStream*>(user)->error, module, format, args);
    return 1;
}

// A warning about a tag whose data lies outside the file is noted as well, since libtiff goes
// on without that tag (a palette picture without its colours, say).
__attribute__((format(printf, 4, 0))) int KeepWarning(TIFF*, void* user, const char* module,
                                                      const char* format, va_list args) {
    KeepFirst(static_cast<TiffStream*>(user)->warning, module, format, args);
    if (std::strstr(format, "IO error") != nullptr) static_cast<TiffStream*>(user)->cutShort = true;
    return 1;
}

}  // namespace

TIFF* OpenTiffStream(const std::string& name, const char* mode, TiffStream& stream) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        stream.error = "out of memory";
        return nullptr;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &stream);
    TIFFOpenOptionsSetWarningHandlerExtR(options, KeepWarning, &stream);
    // "m": no memory mapping, every read goes through the stream.
    const std::string fullMode = std::string(mode) + "m";
    TIFF* tiff = TIFFClientOpenExt(name.c_str(), fullMode.c_str(), &stream, Read, Write, Seek, Close, Size,
                                   Map, Unmap, options);
    TIFFOpenOptionsFree(options);
    if (tiff == nullptr && stream.error.empty()) stream.error = "not a TIFF file libtiff can open";
    return tiff;
}

// The most bytes of pixels one stored byte gives in a compression: a PackBits run of two bytes
// gives 128, a 12-bit LZW code at most 4096 bytes, a Deflate code 258, a JPEG block of 64
// pixels a bit. 0 where no useful bound is known (ZSTD, LZMA, ...).
int64_t MostExpansion(uint16_t compression) {
    switch (compression) {
        case COMPRESSION_NONE:
            return 1;
        case COMPRESSION_PACKBITS:
            return 64;
        case COMPRESSION_LZW:
        case COMPRESSION_ADOBE_DEFLATE:
        case COMPRESSION_DEFLATE:
        case COMPRESSION_JPEG:
            return 4096;
        default:
            return 0;
    }
}

// What the file's pixels take uncompressed, in bytes.
int64_t RawBytes(TIFF* tiff, uint32_t width, uint32_t height) {
    uint16_t bits = 1, samples = 1;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    return (int64_t{width} * samples * bits + 7) / 8 * height;
}

}  // namespace pixadra
