#pragma once
// What decoding one JPEG may cost, for every libjpeg decompressor (the picture loader's and the
// mosaic row reader's). A header can claim 65500 x 65500 pixels in a hundred bytes, and a file
// can repeat a scan that touches every block thousands of times for a few bytes each, so the
// claim is checked before libjpeg allocates for it, libjpeg's own memory is bounded, and the
// scans are counted as they come.
#include <cstdint>
#include <string>

#include "imaging/JpegErrors.h"

namespace pixadra {

// Real progressive files have about ten scans (six for grey, ten for colour as common encoders
// write them); a hundred is far beyond any encoder's script.
constexpr int kMostJpegScans = 100;
// Each block of each component is visited by a handful of scans in a real file; the scans
// together may visit this many times the picture's blocks, however few scans there are.
constexpr int64_t kMostJpegBlockVisits = 32;

// libjpeg's progress hook, counting scans and the blocks they visit.
struct JpegWorkLimit {
    jpeg_progress_mgr pub{};
    int lastScan = 0;
    int64_t blocksVisited = 0;
};

// Before the header is read: libjpeg's memory is held to what a picture of `ceiling` pixels
// needs, and `limit` stops the decoding past kMostJpegScans scans or kMostJpegBlockVisits
// visits of each block (libjpeg then fails with "too many scans").
void LimitJpegWork(jpeg_decompress_struct& cinfo, JpegWorkLimit& limit, int64_t ceiling);

// After the header: a picture whose size is above `ceiling` (PictureTooLargeError) or beyond
// what `fileBytes` of Huffman-coded data can describe (SizeError) is refused, in any coding.
void CheckJpegClaim(const jpeg_decompress_struct& cinfo, int64_t fileBytes, const std::string& what,
                    int64_t ceiling);

// The most pixels `fileBytes` of the header's coding can describe; -1 for arithmetic coding,
// which can spend less than a bit on a block.
int64_t MostJpegPixels(const jpeg_decompress_struct& cinfo, int64_t fileBytes);

}  // namespace pixadra
