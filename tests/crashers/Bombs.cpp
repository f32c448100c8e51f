#include "Bombs.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "PictureFixtures.h"

namespace pixadra::testing {
namespace {

void PutBigEndian(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int i = 3; i >= 0; --i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void PutChunk(std::vector<uint8_t>& file, const char* type, const std::vector<uint8_t>& data) {
    PutBigEndian(file, static_cast<uint32_t>(data.size()));
    const std::size_t start = file.size();
    file.insert(file.end(), type, type + 4);
    file.insert(file.end(), data.begin(), data.end());
    PutBigEndian(
        file, static_cast<uint32_t>(crc32(0, file.data() + start, static_cast<uInt>(file.size() - start))));
}

// A zlib stream of pieces x 64 MiB + 1 zero bytes, without deflating them all: after a first zero,
// one flushed piece of 64 MiB of zeros, which refers to nothing but the zeros before it, is
// repeated.
std::vector<uint8_t> ZerosStream(int pieces) {
    constexpr std::size_t kPiece = std::size_t{64} << 20;
    z_stream zip{};
    if (deflateInit2(&zip, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_RLE) != Z_OK)
        throw std::runtime_error("deflateInit2");
    const Bytef zero = 0;
    deflateSetDictionary(&zip, &zero, 1);
    const std::vector<uint8_t> zeros(std::size_t{1} << 20, 0);
    std::vector<uint8_t> out(std::size_t{1} << 20);
    auto run = [&](const uint8_t* data, std::size_t size, int flush) {
        std::vector<uint8_t> produced;
        zip.next_in = const_cast<Bytef*>(data);
        zip.avail_in = static_cast<uInt>(size);
        do {
            zip.next_out = out.data();
            zip.avail_out = static_cast<uInt>(out.size());
            deflate(&zip, flush);
            produced.insert(produced.end(), out.data(), zip.next_out);
        } while (zip.avail_out == 0);
        return produced;
    };
    std::vector<uint8_t> piece;
    for (std::size_t done = 0; done < kPiece; done += zeros.size()) {
        const bool last = done + zeros.size() == kPiece;
        const std::vector<uint8_t> part = run(zeros.data(), zeros.size(), last ? Z_FULL_FLUSH : Z_NO_FLUSH);
        piece.insert(piece.end(), part.begin(), part.end());
    }
    const std::vector<uint8_t> end = run(nullptr, 0, Z_FINISH);
    deflateEnd(&zip);

    std::vector<uint8_t> stream = {0x78, 0xDA, 0x00, 0x01, 0x00, 0xFE, 0xFF, 0x00};  // header, stored zero
    for (int i = 0; i < pieces; ++i) stream.insert(stream.end(), piece.begin(), piece.end());
    stream.insert(stream.end(), end.begin(), end.end());
    // The Adler-32 of n zeros: the sum of bytes stays 1, the sum of sums is n.
    const uint64_t count = uint64_t{static_cast<uint64_t>(pieces)} * kPiece + 1;
    PutBigEndian(stream, static_cast<uint32_t>((count % 65521) << 16 | 1));
    return stream;
}

// A 200 x 200 black grey picture whose image data goes on with 4 GiB of zeros.
std::vector<uint8_t> PngWithGigabytesOfZeros() {
    std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutBigEndian(header, 200);
    PutBigEndian(header, 200);
    header.insert(header.end(), {8, PNG_COLOR_TYPE_GRAY, 0, 0, 0});
    PutChunk(file, "IHDR", header);
    const std::vector<uint8_t> data = ZerosStream(64);
    for (std::size_t at = 0; at < data.size(); at += 1 << 20) {
        const std::size_t size = std::min<std::size_t>(std::size_t{1} << 20, data.size() - at);
        PutChunk(file, "IDAT", std::vector<uint8_t>(data.begin() + at, data.begin() + at + size));
    }
    PutChunk(file, "IEND", {});
    return file;
}

// A 4000 x 4000 screen with `count` images of 4000 x 3999 and no pauses between them: none
// covers the whole screen, so each looked like a part of the first frame.
std::vector<uint8_t> GifOfManyLargeImages(int count) {
    GifImage image;
    image.width = 4000;
    image.height = 3999;
    image.indices.assign(std::size_t{4000} * 3999, 0);
    const std::vector<uint8_t> one = EncodeGif({4000, 4000, {0, 0, 0, 255, 255, 255}, {image}});
    // Header, screen and a two-colour table take 19 bytes; the image runs to the trailer.
    constexpr std::size_t kImageStart = 6 + 7 + 6;
    if (one.size() < kImageStart + 2 || one[kImageStart] != 0x2C || one.back() != 0x3B)
        throw std::runtime_error("unexpected GIF layout");
    std::vector<uint8_t> file(one.begin(), one.begin() + kImageStart);
    for (int i = 0; i < count; ++i) file.insert(file.end(), one.begin() + kImageStart, one.end() - 1);
    file.push_back(0x3B);
    return file;
}

// A run-length BMP that claims 26000 x 27000 pixels and backs them with 686,000 bytes of codes
// (each pair ends a line): as a mosaic it once took gigabytes and wrote a 2 GB file.
std::vector<uint8_t> RunLengthMosaic() {
    std::vector<uint8_t> file(54 + 1024, 0);
    auto put = [&file](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put(10, 54 + 1024);
    put(14, 40);
    put(18, 26000);
    put(22, 27000);
    file[26] = 1;
    file[28] = 8;
    put(30, 1);  // RLE8
    file.resize(file.size() + 686000, 0);
    put(2, static_cast<uint32_t>(file.size()));
    return file;
}

// A mid-grey picture of `width` x `height` as a grey progressive JPEG of two scans: the DC
// values, then every AC coefficient (all zero: a few end-of-band runs).
std::vector<uint8_t> FlatGreyProgressiveJpeg(int width, int height, bool arithmetic) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = 1;
    cinfo.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&cinfo);
    static const jpeg_scan_info kScans[] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    cinfo.scan_info = kScans;
    cinfo.num_scans = 2;
    cinfo.arith_code = arithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(static_cast<std::size_t>(width), 128);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

// The picture's last scan (the AC coefficients) repeated until the file has `scans` scans: each
// repetition is a valid scan that visits every block again, for a few bytes.
std::vector<uint8_t> JpegOfRepeatedScans(int side, int scans) {
    const std::vector<uint8_t> jpeg = FlatGreyProgressiveJpeg(side, side, false);
    std::size_t lastScan = 0;
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) lastScan = i;
    if (lastScan == 0 || jpeg[jpeg.size() - 2] != 0xFF || jpeg.back() != 0xD9)
        throw std::runtime_error("unexpected JPEG layout");
    std::vector<uint8_t> file(jpeg.begin(), jpeg.end() - 2);
    for (int i = 2; i < scans; ++i)
        file.insert(file.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(lastScan), jpeg.end() - 2);
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
}

}  // namespace

std::vector<Bomb> Bombs() {
    return {
        {"png-200x200-then-4-GiB-of-zeros-in-its-image-data.png", true, PngWithGigabytesOfZeros},
        {"gif-forty-4000x3999-images-without-pauses.gif", true, [] { return GifOfManyLargeImages(40); }},
        {"mosaic-rle8-claims-26000x27000.bmp", false, RunLengthMosaic},
        {"jpeg-4096x4096-grey-with-3000-scans.jpg", false, [] { return JpegOfRepeatedScans(4096, 3000); }},
        {"jpeg-4096x4096-grey-with-3000-scans.rows.jpg", false,
         [] { return JpegOfRepeatedScans(4096, 3000); }},
    };
}

}  // namespace pixadra::testing
