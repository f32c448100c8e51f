// HEIF pictures (HEIC and AVIF) through libheif: the primary picture, turned and cropped by its
// own transform boxes (libheif applies them), with alpha composited over white and more than 8
// bits a sample reduced to 8. The colour profile of its colr box (an ICC profile, or nclx
// primaries other than sRGB's) is handed to the caller.
#include <libheif/heif.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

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

// A box of a HEIF file: its type and its content (after the header).
struct Box {
    const uint8_t* content = nullptr;
    std::size_t length = 0;
    const uint8_t* type = nullptr;
};

// The boxes that lie one after another in `data`; stops at the first that does not fit.
std::vector<Box> BoxesIn(const uint8_t* data, std::size_t size) {
    std::vector<Box> boxes;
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
        if (boxSize < header || boxSize > size - at) break;
        boxes.push_back({data + at + header, static_cast<std::size_t>(boxSize) - header, data + at + 4});
        at += static_cast<std::size_t>(boxSize);
    }
    return boxes;
}

bool IsType(const Box& box, const char* type) {
    return std::equal(box.type, box.type + 4, type);
}

// The children of the file's top-level 'meta' box (a full box: four bytes before them).
std::vector<Box> MetaChildren(const uint8_t* data, std::size_t size) {
    for (const Box& box : BoxesIn(data, size))
        if (IsType(box, "meta"))
            return box.length < 4 ? std::vector<Box>{} : BoxesIn(box.content + 4, box.length - 4);
    return {};
}

// The item types that the item list names, by item.
using ItemTypeList = std::vector<std::pair<uint32_t, std::string>>;
ItemTypeList ItemTypes(const std::vector<Box>& meta) {
    ItemTypeList types;
    for (const Box& list : meta) {
        if (!IsType(list, "iinf") || list.length < 6) continue;
        const std::size_t first = list.content[0] == 0 ? 6 : 8;
        if (first > list.length) continue;
        for (const Box& entry : BoxesIn(list.content + first, list.length - first)) {
            if (!IsType(entry, "infe") || entry.length < 4) continue;
            const uint8_t version = entry.content[0];
            const std::size_t id = 4, type = version == 2 ? 8 : version == 3 ? 10 : 0;
            if (type == 0 || type + 4 > entry.length) continue;
            const uint32_t item = version == 2 ? GetBE16(entry.content + id) : GetBE32(entry.content + id);
            types.emplace_back(item, std::string(reinterpret_cast<const char*>(entry.content + type), 4));
        }
    }
    return types;
}

// Where an item's data begins (its first extent) and how much of it the file holds, or nothing.
struct ItemData {
    const uint8_t* bytes = nullptr;
    std::size_t length = 0;
};
ItemData FirstExtent(const std::vector<Box>& meta, const uint8_t* file, std::size_t fileSize, uint32_t item) {
    const Box* idat = nullptr;
    for (const Box& box : meta)
        if (IsType(box, "idat")) idat = &box;
    for (const Box& box : meta) {
        if (!IsType(box, "iloc") || box.length < 8) continue;
        const uint8_t* p = box.content;
        const uint8_t* end = box.content + box.length;
        const uint8_t version = p[0];
        const unsigned offsetSize = p[4] >> 4, lengthSize = p[4] & 15, baseSize = p[5] >> 4;
        const unsigned indexSize = version == 1 || version == 2 ? p[5] & 15 : 0;
        p += 6;
        auto read = [&](unsigned bytes, uint64_t& value) {
            if (bytes > 8 || static_cast<std::size_t>(end - p) < bytes) return false;
            value = 0;
            for (unsigned i = 0; i < bytes; ++i) value = (value << 8) | *p++;
            return true;
        };
        uint64_t count = 0;
        if (!read(version < 2 ? 2 : 4, count)) return {};
        for (uint64_t i = 0; i < count; ++i) {
            uint64_t id = 0, method = 0, reference = 0, base = 0, extents = 0;
            if (!read(version < 2 ? 2 : 4, id)) return {};
            if ((version == 1 || version == 2) && !read(2, method)) return {};
            if (!read(2, reference) || !read(baseSize, base) || !read(2, extents)) return {};
            uint64_t firstOffset = 0, firstLength = 0;
            for (uint64_t e = 0; e < extents; ++e) {
                uint64_t index = 0, offset = 0, length = 0;
                if (!read(indexSize, index) || !read(offsetSize, offset) || !read(lengthSize, length))
                    return {};
                if (e == 0) {
                    firstOffset = offset;
                    firstLength = length;
                }
            }
            if (id != item || extents == 0) continue;
            const uint8_t* source = (method & 15) == 1 ? (idat ? idat->content : nullptr) : file;
            const std::size_t sourceSize = (method & 15) == 1 ? (idat ? idat->length : 0) : fileSize;
            const uint64_t at = base + firstOffset;
            if (source == nullptr || at < base || at >= sourceSize) return {};
            const uint64_t available = sourceSize - at;
            return {source + at, static_cast<std::size_t>(
                                     firstLength == 0 ? available : std::min(firstLength, available))};
        }
    }
    return {};
}

// Whether the item list names an overlay ('iovl'); and the largest canvas its grids ('grid')
// describe. libheif 1.15 allocates an overlay's or a grid's canvas from the item's own
// description while decoding, past any size it lets us check first (for a grid not even held
// to the size it declares), so overlays (which cameras do not write; they use grids) are
// refused and grids are held to the ceiling before decoding.
struct Canvases {
    bool overlay = false;
    int64_t gridWidth = 0, gridHeight = 0;
};
Canvases DescribedCanvases(const std::vector<Box>& meta, const ItemTypeList& types, const uint8_t* data,
                           std::size_t size) {
    Canvases canvases;
    for (const auto& [item, type] : types) {
        if (type == "iovl") canvases.overlay = true;
        if (type != "grid") continue;
        // version, flags, rows - 1, columns - 1, then width and height in 16 or 32 bits.
        const ItemData grid = FirstExtent(meta, data, size, item);
        if (grid.length < 8) continue;
        const bool wide = (grid.bytes[1] & 1) != 0;
        if (wide && grid.length < 12) continue;
        const int64_t width = wide ? GetBE32(grid.bytes + 4) : GetBE16(grid.bytes + 4);
        const int64_t height = wide ? GetBE32(grid.bytes + 8) : GetBE16(grid.bytes + 6);
        // Sides are at most 32 bits, so their product fits unsigned 64 bits.
        const auto area = [](int64_t w, int64_t h) {
            return static_cast<uint64_t>(w) * static_cast<uint64_t>(h);
        };
        if (area(width, height) > area(canvases.gridWidth, canvases.gridHeight)) {
            canvases.gridWidth = width;
            canvases.gridHeight = height;
        }
    }
    return canvases;
}

// The decoder for AV1 data. libdav1d 1.0 (which libheif prefers) reads past its buffers on some
// damaged AV1 data and takes the whole program down, where the reference decoder, libaom,
// refuses the same data with an error; so AV1 goes to libaom whenever libheif offers it. A named
// decoder serves one coding only, hence none for a file that also holds HEVC pictures.
const char* DecoderFor(const ItemTypeList& types) {
    const auto holds = [&types](const char* coding) {
        return std::any_of(types.begin(), types.end(),
                           [coding](const auto& item) { return item.second == coding; });
    };
    if (!holds("av01") || holds("hvc1")) return nullptr;
    const heif_decoder_descriptor* decoders[16] = {};
    const int count = heif_get_decoder_descriptors(heif_compression_AV1, decoders, 16);
    for (int i = 0; i < count; ++i) {
        const char* id = heif_decoder_descriptor_get_id_name(decoders[i]);
        if (id && std::string(id) == "aom") return "aom";
    }
    return nullptr;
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
    const std::vector<Box> meta = MetaChildren(data, size);
    const ItemTypeList types = ItemTypes(meta);
    const Canvases canvases = DescribedCanvases(meta, types, data, size);
    if (canvases.overlay) fail("overlay pictures are not supported");
    if (canvases.gridWidth > 0 && canvases.gridHeight > 0)
        CheckPictureClaim(
            {"HEIF", what, canvases.gridWidth, canvases.gridHeight, static_cast<int64_t>(size), -1, ceiling});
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
    options->decoder_id = DecoderFor(types);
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
