#include "imaging/JpegLimits.h"

#include <algorithm>
#include <climits>

#include "imaging/PictureCeiling.h"

namespace pixadra {
namespace {

// Huffman-coded data spends at least one bit on every 8 x 8 block of the full-resolution
// component in every scan that carries DC values, and a sequential scan also an end-of-block
// code, so N bytes cannot describe more than 256 * N pixels (sequential) or 512 * N pixels
// (progressive: the first DC scan alone). A file that claims more is cut short or forged.
constexpr int64_t kSequentialPixelsPerByte = 256;
constexpr int64_t kProgressivePixelsPerByte = 512;
// libjpeg holds at most two bytes per coefficient of four full-resolution components (CMYK,
// progressive), and some rows besides.
constexpr int64_t kLibraryBytesPerPixel = 8;
constexpr int64_t kLibraryBytesBesides = int64_t{64} << 20;

int64_t PictureBlocks(const jpeg_decompress_struct& cinfo) {
    int64_t blocks = 0;
    for (int i = 0; i < cinfo.num_components; ++i)
        blocks += int64_t{cinfo.comp_info[i].width_in_blocks} * cinfo.comp_info[i].height_in_blocks;
    return blocks;
}

void CountScans(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto& limit = *reinterpret_cast<JpegWorkLimit*>(cinfo->progress);
    if (cinfo->input_scan_number == limit.lastScan) return;
    limit.lastScan = cinfo->input_scan_number;
    if (limit.lastScan > kMostJpegScans) AbortJpeg(common, "too many scans");
    for (int i = 0; i < cinfo->comps_in_scan; ++i) {
        const jpeg_component_info* component = cinfo->cur_comp_info[i];
        limit.blocksVisited += int64_t{component->width_in_blocks} * component->height_in_blocks;
    }
    if (limit.blocksVisited > kMostJpegBlockVisits * PictureBlocks(*cinfo))
        AbortJpeg(common, "too many scans");
}

}  // namespace

void LimitJpegWork(jpeg_decompress_struct& cinfo, JpegWorkLimit& limit, int64_t ceiling) {
    const int64_t pixels = std::clamp<int64_t>(ceiling, 1, kLargestPictureCeiling);
    cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<int64_t>(LONG_MAX, pixels * kLibraryBytesPerPixel + kLibraryBytesBesides));
    limit = {};
    limit.pub.progress_monitor = CountScans;
    cinfo.progress = &limit.pub;
}

int64_t MostJpegPixels(const jpeg_decompress_struct& cinfo, int64_t fileBytes) {
    if (cinfo.arith_code) return -1;
    return (cinfo.progressive_mode ? kProgressivePixelsPerByte : kSequentialPixelsPerByte) * fileBytes;
}

void CheckJpegClaim(const jpeg_decompress_struct& cinfo, int64_t fileBytes, const std::string& what,
                    int64_t ceiling) {
    CheckPictureClaim({"JPEG", what, cinfo.image_width, cinfo.image_height, fileBytes,
                       MostJpegPixels(cinfo, fileBytes), ceiling});
}

}  // namespace pixadra
