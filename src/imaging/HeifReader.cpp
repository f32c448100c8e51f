// HEIF pictures (HEIC and AVIF) through libheif: the primary picture, turned and cropped by its
// own transform boxes (libheif applies them), with alpha composited over white and more than 8
// bits a sample reduced to 8. The colour profile of its colr box (an ICC profile, or nclx
// primaries other than sRGB's) is handed to the caller.
#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>

#include "imaging/ColourProfile.h"
#include "imaging/EmbeddedMetadata.h"
#include "imaging/ExifOrientation.h"
#include "imaging/PictureCeiling.h"
#include "imaging/PictureLoader.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"

namespace pixadra {

namespace {

struct ContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
struct OptionsDeleter {
    void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};

void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { heif_init(nullptr); });
}

// The primaries of an nclx colr box as a profile, when they are not sRGB's (BT.709) and the
// transfer is one of the SDR curves, which sRGB's stands in for; otherwise none.
std::vector<uint8_t> NclxProfile(const heif_image_handle* handle) {
    heif_color_profile_nclx* nclx = nullptr;
    const heif_error error = heif_image_handle_get_nclx_color_profile(handle, &nclx);
    // libheif may hand out the profile together with an error (unknown primaries): it is ours
    // to free either way.
    const std::unique_ptr<heif_color_profile_nclx, void (*)(heif_color_profile_nclx*)> owned(
        nclx, heif_nclx_color_profile_free);
    if (error.code != heif_error_Ok || !nclx) return {};
    const int primaries = nclx->color_primaries, transfer = nclx->transfer_characteristics;
    const bool sdr =
        transfer == 1 || transfer == 2 || transfer == 6 || transfer == 13 || transfer == 14 || transfer == 15;
    if (primaries == heif_color_primaries_ITU_R_BT_709_5 || primaries == heif_color_primaries_unspecified ||
        !sdr)
        return {};
    const double xy[8] = {nclx->color_primary_red_x,   nclx->color_primary_red_y,
                          nclx->color_primary_green_x, nclx->color_primary_green_y,
                          nclx->color_primary_blue_x,  nclx->color_primary_blue_y,
                          nclx->color_primary_white_x, nclx->color_primary_white_y};
    for (const double v : xy)
        if (!(v > 0 && v < 1)) return {};
    return ProfileOfPrimaries(xy);
}

// The embedded ICC profile, when the colr box holds one, or the profile its nclx primaries make.
EmbeddedMetadata ProfileOf(const heif_image_handle* handle) {
    EmbeddedMetadata metadata;
    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle);
    if (type == heif_color_profile_type_nclx) {
        metadata.iccProfile = NclxProfile(handle);
        return metadata;
    }
    if (type != heif_color_profile_type_prof && type != heif_color_profile_type_rICC) return metadata;
    const std::size_t size = heif_image_handle_get_raw_color_profile_size(handle);
    if (size == 0 || size > kMaxIccProfileBytes) {
        metadata.iccDamaged = true;
        return metadata;
    }
    metadata.iccProfile.resize(size);
    if (heif_image_handle_get_raw_color_profile(handle, metadata.iccProfile.data()).code != heif_error_Ok) {
        metadata.iccProfile.clear();
        metadata.iccDamaged = true;
    }
    return metadata;
}

// Whether the file's item list names an overlay ('iovl'). libheif 1.15 allocates an overlay's
// canvas from the overlay's own description while decoding, past any size it lets us check
// first, so overlays (which cameras do not write; they use grids) are refused. The item list
// lies in the top-level 'meta' box; each of its 'infe' entries of version 2 or 3 names its type.
bool NamesAnOverlay(const uint8_t* data, std::size_t size) {
    std::size_t at = 0;
    while (at + 8 <= size) {
        uint64_t boxSize = GetBE32(data + at);
        std::size_t header = 8;
        if (boxSize == 1 && at + 16 <= size) {
            boxSize = (uint64_t{GetBE32(data + at + 8)} << 32) | GetBE32(data + at + 12);
            header = 16;
        } else if (boxSize == 0) {
            boxSize = size - at;
        }
        if (boxSize < header || boxSize > size - at) return false;
        if (std::equal(data + at + 4, data + at + 8, "meta")) {
            const uint8_t* meta = data + at;
            const std::size_t length = static_cast<std::size_t>(boxSize);
            for (std::size_t i = 4; i + 20 <= length; ++i) {
                if (!std::equal(meta + i, meta + i + 4, "infe")) continue;
                const uint8_t version = meta[i + 4];
                const std::size_t type = i + (version == 2 ? 12 : version == 3 ? 14 : 0);
                if (type > i && type + 4 <= length && std::equal(meta + type, meta + type + 4, "iovl"))
                    return true;
            }
            return false;
        }
        at += static_cast<std::size_t>(boxSize);
    }
    return false;
}

}  // namespace

Bitmap DecodeHeif(const uint8_t* data, std::size_t size, const std::string& what, int64_t ceiling,
                  EmbeddedMetadata& metadata) {
    const auto fail = [&what](const std::string& reason) -> void {
        throw DecodeError("Cannot read the HEIF picture \"" + what + "\": " + reason);
    };
    const auto check = [&fail](const heif_error& error) {
        if (error.code != heif_error_Ok) fail(error.message ? error.message : "libheif refuses it");
    };
    if (size == 0) fail("the file is empty");
    if (NamesAnOverlay(data, size)) fail("overlay pictures are not supported");
    InitialiseLibrary();
    const std::unique_ptr<heif_context, ContextDeleter> context(heif_context_alloc());
    if (!context) throw std::bad_alloc();
    // libheif refuses sides past its limit before it allocates; no side of a picture within the
    // ceiling can be longer than the ceiling itself.
    heif_context_set_maximum_image_size_limit(
        context.get(), static_cast<int>(std::clamp<int64_t>(
                           ceiling, 1, std::min<int64_t>(INT_MAX, kLargestPictureCeiling))));
    check(heif_context_read_from_memory_without_copy(context.get(), data, size, nullptr));
    heif_image_handle* rawHandle = nullptr;
    check(heif_context_get_primary_image_handle(context.get(), &rawHandle));
    const std::unique_ptr<heif_image_handle, HandleDeleter> handle(rawHandle);
    CheckPictureClaim({"HEIF", what, heif_image_handle_get_width(handle.get()),
                       heif_image_handle_get_height(handle.get()), static_cast<int64_t>(size), -1, ceiling});

    const bool alpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    const std::unique_ptr<heif_decoding_options, OptionsDeleter> options(heif_decoding_options_alloc());
    if (!options) throw std::bad_alloc();
    options->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    check(heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                            alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                            options.get()));
    const std::unique_ptr<heif_image, ImageDeleter> image(rawImage);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    if (!pixels || width <= 0 || height <= 0 || stride < width * (alpha ? 4 : 3))
        fail("libheif gives no 8-bit picture");
    CheckPictureClaim({"HEIF", what, width, height, static_cast<int64_t>(size), -1, ceiling});

    Bitmap bitmap(width, height);
    const int step = alpha ? 4 : 3;
    for (int y = 0; y < height; ++y) {
        const uint8_t* source = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        uint8_t* target = bitmap.Row(y);
        for (int x = 0; x < width; ++x, source += step, target += 3) {
            const int opacity = alpha ? source[3] : 255, white = 255 * (255 - opacity);
            target[0] = static_cast<uint8_t>((source[2] * opacity + white + 127) / 255);
            target[1] = static_cast<uint8_t>((source[1] * opacity + white + 127) / 255);
            target[2] = static_cast<uint8_t>((source[0] * opacity + white + 127) / 255);
        }
    }
    // The transform boxes are applied already; an EXIF orientation beside them only repeats them.
    metadata = ProfileOf(handle.get());
    metadata.orientation = kUprightOrientation;
    return bitmap;
}

}  // namespace pixadra
