// WebP pictures through libwebp: lossy or lossless, with or without alpha (composited over
// white); of an animation, the first frame on its canvas. Its EXIF and ICCP chunks are handed
// to the caller.
#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "imaging/EmbeddedMetadata.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

struct DemuxDeleter {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct FrameIterator {
    WebPIterator iterator{};
    bool valid = false;
    FrameIterator() = default;
    FrameIterator(const FrameIterator&) = delete;
    FrameIterator& operator=(const FrameIterator&) = delete;
    ~FrameIterator() {
        if (valid) WebPDemuxReleaseIterator(&iterator);
    }
};

}  // namespace

Bitmap DecodeWebp(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata) {
    const auto fail = [&what](const std::string& reason) -> void {
        throw DecodeError("Cannot read the WebP picture \"" + what + "\": " + reason);
    };
    if (size == 0) fail("the file is empty");
    const WebPData whole{data, size};
    const std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&whole));
    if (!demux) fail("it is not a complete WebP file");
    const uint32_t width = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH);
    const uint32_t height = WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT);
    // Lossless coding can describe a large plain area in a few bytes: only the ceiling bounds it.
    CheckPictureClaim({"WebP", what, width, height, static_cast<int64_t>(size), -1, ceiling});

    FrameIterator frame;
    frame.valid = WebPDemuxGetFrame(demux.get(), 1, &frame.iterator) != 0;
    if (!frame.valid) fail("it holds no picture");
    const WebPIterator& first = frame.iterator;
    if (first.width <= 0 || first.height <= 0 || first.x_offset < 0 || first.y_offset < 0 ||
        int64_t{first.x_offset} + first.width > width || int64_t{first.y_offset} + first.height > height)
        fail("its first frame lies outside the picture");

    // The frame decoded as BGRA into our own buffer, then laid over a white canvas.
    std::vector<uint8_t> bgra(static_cast<std::size_t>(first.width) * first.height * 4);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) fail("libwebp does not match its header");
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = bgra.data();
    config.output.u.RGBA.stride = first.width * 4;
    config.output.u.RGBA.size = bgra.size();
    const VP8StatusCode status = WebPDecode(first.fragment.bytes, first.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK)
        fail("its picture data does not decode (libwebp status " + std::to_string(status) + ")");

    Bitmap bitmap(static_cast<int>(width), static_cast<int>(height));
    if (first.width != static_cast<int>(width) || first.height != static_cast<int>(height))
        bitmap.Fill(255, 255, 255);
    for (int y = 0; y < first.height; ++y) {
        const uint8_t* source = bgra.data() + static_cast<std::size_t>(y) * first.width * 4;
        uint8_t* target = bitmap.Row(first.y_offset + y) + static_cast<std::size_t>(first.x_offset) * 3;
        for (int x = 0; x < first.width; ++x, source += 4, target += 3) {
            const int alpha = source[3], white = 255 * (255 - alpha);
            for (int c = 0; c < 3; ++c)
                target[c] = static_cast<uint8_t>((source[c] * alpha + white + 127) / 255);
        }
    }
    metadata = WebpMetadata(data, size);
    return bitmap;
}

}  // namespace pixadra
