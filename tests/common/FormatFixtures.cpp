/*
 * Encodes a BGR Bitmap as WebP (still or animated), HEIF or TIFF through libwebp, libheif and
 * libtiff, for tests that decode such files. A recipe struct chooses each encoder's coding, alpha,
 * colour layout, orientation and embedded EXIF or ICC data. Any library failure becomes a
 * std::runtime_error through Require. The WebP and HEIF encoders return the file's bytes.
 * WriteTiff writes to a path, with one directory per page.
 */
#include "common/FormatFixtures.h"

#include <libheif/heif.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pixadra::testing {

namespace {

// Widens each BGR pixel to four bytes with the same alpha, packed at width * 4 bytes per row with
// no padding.
std::vector<uint8_t> Bgra(const Bitmap& bitmap, uint8_t alpha) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * 4);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x)
            out.insert(out.end(), {row[3 * x], row[3 * x + 1], row[3 * x + 2], alpha});
    }
    return out;
}

void Require(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(what);
}

// Throws the library's own message for any code other than heif_error_Ok.
void Require(const heif_error& error) {
    if (error.code != heif_error_Ok) throw std::runtime_error(error.message);
}

}  // namespace

std::vector<uint8_t> EncodeWebp(const Bitmap& bitmap, const WebpRecipe& recipe) {
    // Alpha 128 makes every pixel about half transparent; 255 keeps them opaque.
    const std::vector<uint8_t> bgra = Bgra(bitmap, recipe.alpha ? 128 : 255);
    uint8_t* output = nullptr;
    std::size_t size = 0;
    // Three paths: lossless from BGRA, which keeps alpha; lossy BGRA at quality 95 when alpha is
    // wanted; otherwise lossy opaque straight from the bitmap's rows. A size of 0 means the
    // encoder failed.
    if (recipe.lossless) {
        size =
            WebPEncodeLosslessBGRA(bgra.data(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4, &output);
    } else if (recipe.alpha) {
        size = WebPEncodeBGRA(bgra.data(), bitmap.Width(), bitmap.Height(), bitmap.Width() * 4, 95, &output);
    } else {
        // Reads the bitmap's own buffer, using Stride() as the distance between rows instead of
        // width * 3.
        size = WebPEncodeBGR(bitmap.Data(), bitmap.Width(), bitmap.Height(),
                             static_cast<int>(bitmap.Stride()), 95, &output);
    }
    Require(size > 0, "WebP encoding failed");
    std::vector<uint8_t> bytes(output, output + size);
    // The encoder's buffer belongs to libwebp, so it is copied out and then released with
    // WebPFree.
    WebPFree(output);
    // Without metadata the encoded bytes are returned as they are; otherwise the mux rebuilds the
    // container around them.
    if (recipe.exif.empty() && recipe.iccProfile.empty()) return bytes;
    const WebPData image{bytes.data(), bytes.size()};
    // A copy_data of 1 makes the mux keep its own copy, so `bytes` can be overwritten by the
    // assembled result further down.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    Require(mux != nullptr, "WebPMuxCreate");
    if (!recipe.exif.empty()) {
        const WebPData exif{recipe.exif.data(), recipe.exif.size()};
        Require(WebPMuxSetChunk(mux, "EXIF", &exif, 1) == WEBP_MUX_OK, "EXIF chunk");
    }
    if (!recipe.iccProfile.empty()) {
        const WebPData icc{recipe.iccProfile.data(), recipe.iccProfile.size()};
        Require(WebPMuxSetChunk(mux, "ICCP", &icc, 1) == WEBP_MUX_OK, "ICCP chunk");
    }
    WebPData assembled{};
    // Assembles a new container holding the image and the added chunks.
    Require(WebPMuxAssemble(mux, &assembled) == WEBP_MUX_OK, "WebPMuxAssemble");
    bytes.assign(assembled.bytes, assembled.bytes + assembled.size);
    // The assembled buffer belongs to the caller and is cleared after copying; the mux is deleted
    // last.
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return bytes;
}

// frames.at(0) throws std::out_of_range for an empty list; every frame is imported at the first
// frame's size.
std::vector<uint8_t> EncodeAnimatedWebp(const std::vector<Bitmap>& frames) {
    WebPAnimEncoderOptions options;
    Require(WebPAnimEncoderOptionsInit(&options), "WebPAnimEncoderOptionsInit");
    const int width = frames.at(0).Width(), height = frames.at(0).Height();
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(width, height, &options);
    Require(encoder != nullptr, "WebPAnimEncoderNew");
    int timestamp = 0;
    for (const Bitmap& frame : frames) {
        WebPPicture picture;
        Require(WebPPictureInit(&picture), "WebPPictureInit");
        picture.width = width;
        picture.height = height;
        // libwebp's lossless encoding works on ARGB pictures, hence use_argb.
        picture.use_argb = 1;
        const std::vector<uint8_t> bgra = Bgra(frame, 255);
        Require(WebPPictureImportBGRA(&picture, bgra.data(), width * 4), "WebPPictureImportBGRA");
        WebPConfig config;
        Require(WebPConfigInit(&config), "WebPConfigInit");
        config.lossless = 1;
        // Each frame is coded losslessly, at timestamps 0, 100, 200 … milliseconds.
        Require(WebPAnimEncoderAdd(encoder, &picture, timestamp, &config), "WebPAnimEncoderAdd");
        WebPPictureFree(&picture);
        timestamp += 100;
    }
    // The closing null frame gives the last frame its end time: with three frames it ends at 300,
    // so every frame lasts 100 ms.
    Require(WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr), "WebPAnimEncoderAdd end");
    WebPData data{};
    Require(WebPAnimEncoderAssemble(encoder, &data), "WebPAnimEncoderAssemble");
    std::vector<uint8_t> bytes(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return bytes;
}

std::vector<uint8_t> EncodeHeif(const Bitmap& bitmap, const HeifRecipe& recipe) {
    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    Require(heif_context_get_encoder_for_format(
        context, recipe.coding == HeifCoding::Hevc ? heif_compression_HEVC : heif_compression_AV1, &encoder));
    // Lossy quality 95, the same as the WebP lossy paths.
    heif_encoder_set_lossy_quality(encoder, 95);
    heif_image* image = nullptr;
    Require(heif_image_create(bitmap.Width(), bitmap.Height(), heif_colorspace_RGB,
                              heif_chroma_interleaved_RGB, &image));
    // One interleaved plane with 8 bits per channel, three bytes per pixel.
    Require(heif_image_add_plane(image, heif_channel_interleaved, bitmap.Width(), bitmap.Height(), 8));
    int stride = 0;
    // The plane's stride can be larger than width * 3, so each row is addressed through it.
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* row = bitmap.Row(y);
        uint8_t* target = plane + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride);
        for (int x = 0; x < bitmap.Width(); ++x) {
            // Swaps blue and red: the bitmap's BGR becomes libheif's interleaved RGB.
            target[3 * x] = row[3 * x + 2];
            target[3 * x + 1] = row[3 * x + 1];
            target[3 * x + 2] = row[3 * x];
        }
    }
    if (!recipe.iccProfile.empty())
        Require(heif_image_set_raw_color_profile(image, "prof", recipe.iccProfile.data(),
                                                 recipe.iccProfile.size()));
    heif_color_profile_nclx* nclx = nullptr;
    // 0 means no nclx box; otherwise the given primaries with the sRGB transfer curve, a BT.601
    // matrix and full range.
    if (recipe.nclxPrimaries) {
        nclx = heif_nclx_color_profile_alloc();
        Require(
            heif_nclx_color_profile_set_color_primaries(nclx, static_cast<uint16_t>(recipe.nclxPrimaries)));
        nclx->transfer_characteristics = heif_transfer_characteristic_IEC_61966_2_1;
        nclx->matrix_coefficients = heif_matrix_coefficients_ITU_R_BT_601_6;
        nclx->full_range_flag = 1;
        Require(heif_image_set_nclx_color_profile(image, nclx));
    }
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The encoding options point at the nclx profile, so it is freed only after encoding; when it
    // is null, no profile is passed.
    options->output_nclx_profile = nclx;
    options->macOS_compatibility_workaround_no_nclx_profile = 0;  // write the nclx box
    // The recipe's orientation is cast straight to heif_orientation, whose values follow EXIF's 1
    // to 8.
    options->image_orientation = static_cast<heif_orientation>(recipe.orientation);
    Require(heif_context_encode_image(context, image, encoder, options, nullptr));
    heif_encoding_options_free(options);
    if (nclx) heif_nclx_color_profile_free(nclx);
    heif_image_release(image);
    heif_encoder_release(encoder);
    std::vector<uint8_t> bytes;
    heif_writer writer{};
    writer.writer_api_version = 1;
    // A captureless lambda converts to the plain function pointer libheif wants; `user` is &bytes,
    // and each call appends its data in order.
    writer.write = [](heif_context*, const void* data, std::size_t size, void* user) {
        auto* out = static_cast<std::vector<uint8_t>*>(user);
        out->insert(out->end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
    };
    Require(heif_context_write(context, &writer, &bytes));
    // The context is freed only after writing, because it holds the encoded image.
    heif_context_free(context);
    return bytes;
}

void WriteTiff(const std::string& path, const Bitmap& bitmap, const TiffRecipe& recipe) {
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    Require(tiff != nullptr, "TIFFOpen");
    const uint32_t width = static_cast<uint32_t>(bitmap.Width()),
                   height = static_cast<uint32_t>(bitmap.Height());
    // Each page becomes one TIFF directory, repeating all tags.
    for (int page = 0; page < recipe.pages; ++page) {
        // Defaults are 3 samples as RGB; RgbAlpha keeps RGB photometric with a fourth sample
        // declared as unassociated alpha.
        int samples = 3;
        uint16_t photometric = PHOTOMETRIC_RGB;
        switch (recipe.colour) {
            case TiffColour::Rgb:
                break;
            case TiffColour::Grey:
                samples = 1;
                photometric = PHOTOMETRIC_MINISBLACK;
                break;
            case TiffColour::Palette:
                samples = 1;
                photometric = PHOTOMETRIC_PALETTE;
                break;
            case TiffColour::Cmyk:
                samples = 4;
                photometric = PHOTOMETRIC_SEPARATED;
                break;
            case TiffColour::RgbAlpha:
                samples = 4;
                break;
        }
        const int bits = recipe.bits;
        TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
        TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tiff, TIFFTAG_ORIENTATION, recipe.orientation);
        if (recipe.colour == TiffColour::RgbAlpha) {
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (recipe.colour == TiffColour::Cmyk) TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
        // Colour-map arrays are filled and set only for Palette.
        std::vector<uint16_t> red(256), green(256), blue(256);
        if (recipe.colour == TiffColour::Palette) {
            for (int i = 0; i < 256; ++i) {
                // 3-3-2 cube: index bits 7–5 give red level 0–7, scaled to 0–255 and then ×257 to
                // 16 bits, so index 255 gives 65535 for each channel.
                red[i] = static_cast<uint16_t>(((i >> 5) * 255 / 7) * 257);
                green[i] = static_cast<uint16_t>((((i >> 2) & 7) * 255 / 7) * 257);
                blue[i] = static_cast<uint16_t>(((i & 3) * 255 / 3) * 257);
            }
            TIFFSetField(tiff, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        }
        if (!recipe.iccProfile.empty())
            TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(recipe.iccProfile.size()),
                         recipe.iccProfile.data());
        // Uses the recipe's block if positive, else 16-pixel tiles or 5-row strips.
        const uint32_t block = static_cast<uint32_t>(recipe.block > 0 ? recipe.block : recipe.tiled ? 16 : 5);
        if (recipe.tiled) {
            TIFFSetField(tiff, TIFFTAG_TILEWIDTH, block);
            TIFFSetField(tiff, TIFFTAG_TILELENGTH, block);
        } else {
            TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, block);
        }
        // The whole picture as packed samples, then cut into tiles or strips.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * samples * bits / 8;
        // For example, 10 pixels of RGB at 16 bits give rowBytes = 10 * 3 * 16 / 8 = 60.
        std::vector<uint8_t> pixels(rowBytes * height);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = bitmap.Row(static_cast<int>(y));
            for (uint32_t x = 0; x < width; ++x) {
                // Pages after the first are written with zeros, so they come out black.
                const uint8_t b = page ? 0 : row[3 * x], g = page ? 0 : row[3 * x + 1],
                              r = page ? 0 : row[3 * x + 2];
                uint8_t values[4] = {r, g, b, 255};
                if (recipe.colour == TiffColour::Grey) values[0] = g;
                if (recipe.colour == TiffColour::Palette)
                    values[0] = static_cast<uint8_t>((r >> 5 << 5) | (g >> 5 << 2) | (b >> 6));
                if (recipe.colour == TiffColour::Cmyk) {
                    values[0] = static_cast<uint8_t>(255 - r);
                    values[1] = static_cast<uint8_t>(255 - g);
                    values[2] = static_cast<uint8_t>(255 - b);
                    // CMYK is the inverse of RGB with no black ink.
                    values[3] = 0;
                }
                for (int s = 0; s < samples; ++s) {
                    const std::size_t at =
                        y * rowBytes + (static_cast<std::size_t>(x) * samples + s) * bits / 8;
                    if (bits == 16) {
                        // ×257 maps 255 to 65535.
                        const uint16_t wide = static_cast<uint16_t>(values[s] * 257);
                        std::memcpy(&pixels[at], &wide, 2);  // libtiff takes native order
                    } else {
                        pixels[at] = values[s];
                    }
                }
            }
        }
        if (recipe.tiled) {
            // Bytes in one tile row; every tile is block × block, including at the edges.
            const std::size_t tileRow = static_cast<std::size_t>(block) * samples * bits / 8;
            std::vector<uint8_t> tile(tileRow * block);
            for (uint32_t ty = 0; ty < height; ty += block) {
                for (uint32_t tx = 0; tx < width; tx += block) {
                    // Zeroing first leaves the parts of edge tiles beyond the picture at zero.
                    std::fill(tile.begin(), tile.end(), 0);
                    for (uint32_t r = 0; r < block && ty + r < height; ++r) {
                        const std::size_t from =
                            (ty + r) * rowBytes + static_cast<std::size_t>(tx) * samples * bits / 8;
                        // Clamps the copy at the right edge: width 20 with 16-pixel tiles leaves 4
                        // pixels for the tile at tx 16.
                        const std::size_t count =
                            std::min(tileRow, rowBytes - static_cast<std::size_t>(tx) * samples * bits / 8);
                        std::memcpy(&tile[r * tileRow], &pixels[from], count);
                    }
                    // TIFFWriteTile returns -1 on failure.
                    Require(TIFFWriteTile(tiff, tile.data(), tx, ty, 0, 0) >= 0, "TIFFWriteTile");
                }
            }
        } else {
            // One scanline per row; libtiff gathers them into strips of `block` rows.
            for (uint32_t y = 0; y < height; ++y)
                Require(TIFFWriteScanline(tiff, &pixels[y * rowBytes], y, 0) >= 0, "TIFFWriteScanline");
        }
        // Finishes this page's directory so the next page starts a new one.
        Require(TIFFWriteDirectory(tiff) == 1, "TIFFWriteDirectory");
    }
    TIFFClose(tiff);
}

}  // namespace pixadra::testing
