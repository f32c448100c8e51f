/*
 * Builds test pictures and files through the format libraries themselves: PNG through libpng, GIF
 * through giflib, JPEG through libjpeg with a chosen coding, plus a smooth gradient bitmap and
 * whole-file byte reads and writes. Each encoder collects its output in a std::vector, through the
 * library's write callback or memory destination. Each throws std::runtime_error when the library
 * reports failure, so a broken fixture stops the test rather than handing odd bytes to the loader.
 * Bitmap rows hold three bytes per pixel in blue, green, red order; EncodePng reorders them to RGB
 * and EncodeJpegCoded passes them on as JCS_EXT_BGR.
 */
#include "PictureFixtures.h"

#include <gif_lib.h>
#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pixadra::testing {

namespace {

// libpng's write callback: each block is appended to the vector that WritePng registers as the io
// pointer.
void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// libpng reports errors by jumping back to the setjmp below; nothing in between needs
// destroying.
bool WritePng(png_structp png, png_infop info, const PngRecipe& recipe, std::vector<uint8_t>* out,
              png_bytep* rowPointers, png_colorp palette, png_color_16* grey) {
    // This must be armed before png_set_IHDR and the other calls, since any of them may report an
    // error through it; false leaves the destroying to EncodePng.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(recipe.width), static_cast<png_uint_32>(recipe.height),
                 recipe.bitDepth, recipe.colourType,
                 recipe.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // The entry count is bytes over three, so 6 palette bytes give 2 entries.
    if (!recipe.palette.empty())
        png_set_PLTE(png, info, palette, static_cast<int>(recipe.palette.size() / 3));
    if (!recipe.paletteAlpha.empty()) {
        png_set_tRNS(png, info, recipe.paletteAlpha.data(), static_cast<int>(recipe.paletteAlpha.size()),
                     nullptr);
    }
    // A negative transparentGrey means no grey key is written; zero or more writes the tRNS chunk
    // for grey pictures.
    if (recipe.transparentGrey >= 0) png_set_tRNS(png, info, nullptr, 0, grey);
    png_write_info(png, info);
    png_write_image(png, rowPointers);
    png_write_end(png, nullptr);
    return true;
}

// giflib's output function; returning the full length tells giflib every byte was taken.
int AppendGifBytes(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + length);
    return length;
}

// The caller frees the map with GifFreeMapObject once it has been handed to giflib.
ColorMapObject* MakeMap(const std::vector<uint8_t>& rgb) {
    std::vector<GifColorType> colours(rgb.size() / 3);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = {rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    return GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
}

}  // namespace

std::vector<uint8_t> EncodePng(const PngRecipe& recipe) {
    // Row length comes from the packed rows, e.g. 3600 bytes over a height of 30 gives 120 bytes
    // per row.
    const std::size_t rowBytes = recipe.rows.size() / static_cast<std::size_t>(recipe.height);
    std::vector<png_bytep> rowPointers;
    // A copy, because libpng takes non-const row pointers.
    std::vector<uint8_t> rows = recipe.rows;
    for (int y = 0; y < recipe.height; ++y) rowPointers.push_back(rows.data() + rowBytes * y);
    std::vector<png_color> palette;
    for (std::size_t i = 0; i + 2 < recipe.palette.size(); i += 3) {
        palette.push_back({recipe.palette[i], recipe.palette[i + 1], recipe.palette[i + 2]});
    }
    png_color_16 grey{};
    // Only read when transparentGrey is 0 or more, so the 0 set for no key is never written.
    grey.gray = static_cast<png_uint_16>(recipe.transparentGrey < 0 ? 0 : recipe.transparentGrey);
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const bool ok = WritePng(png, info, recipe, &out, rowPointers.data(), palette.data(), &grey);
    // Runs on success and on failure alike, before any throw.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("test PNG could not be written");
    return out;
}

std::vector<uint8_t> EncodePng(const Bitmap& bitmap) {
    PngRecipe recipe;
    recipe.width = bitmap.Width();
    recipe.height = bitmap.Height();
    recipe.colourType = PNG_COLOR_TYPE_RGB;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < bitmap.Width(); ++x, p += 3)
            recipe.rows.insert(recipe.rows.end(), {p[2], p[1], p[0]});
    }
    return EncodePng(recipe);
}

std::vector<uint8_t> EncodeGif(const GifRecipe& recipe) {
    std::vector<uint8_t> out;
    int error = 0;
    GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
    if (!gif) throw std::runtime_error("test GIF could not be opened");
    // Selects GIF89, which the graphics control extensions below need.
    EGifSetGifVersion(gif, true);
    ColorMapObject* global = recipe.globalPalette.empty() ? nullptr : MakeMap(recipe.globalPalette);
    bool ok = EGifPutScreenDesc(gif, recipe.screenWidth, recipe.screenHeight, 8, 0, global) == GIF_OK;
    for (const GifImage& image : recipe.images) {
        // A control block is written only when a delay or a transparent index is asked for; with
        // transparency alone the delay is clamped to 0.
        if (ok && (image.delay >= 0 || image.transparent >= 0)) {
            GraphicsControlBlock control{};
            control.DelayTime = std::max(image.delay, 0);
            control.TransparentColor = image.transparent;
            GifByteType extension[4];
            EGifGCBToExtension(&control, extension);
            ok = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK;
        }
        ColorMapObject* local = image.localPalette.empty() ? nullptr : MakeMap(image.localPalette);
        ok = ok && EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced,
                                    local) == GIF_OK;
        GifFreeMapObject(local);
        // Interlaced rows go out in the order of the four passes.
        std::vector<int> order;
        if (image.interlaced) {
            // For a height of 10 the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            const int starts[4] = {0, 4, 2, 1}, steps[4] = {8, 8, 4, 2};
            for (int pass = 0; pass < 4; ++pass) {
                for (int y = starts[pass]; y < image.height; y += steps[pass]) order.push_back(y);
            }
        } else {
            for (int y = 0; y < image.height; ++y) order.push_back(y);
        }
        for (int y : order) {
            std::vector<GifPixelType> line(
                image.indices.begin() + static_cast<std::ptrdiff_t>(y) * image.width,
                image.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * image.width);
            ok = ok && EGifPutLine(gif, line.data(), image.width) == GIF_OK;
        }
    }
    GifFreeMapObject(global);
    // The file is closed even after an earlier failure, and the close comes first in the
    // expression so that it still runs when ok is already false.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    if (!ok) throw std::runtime_error("test GIF could not be written");
    return out;
}

std::vector<uint8_t> EncodeJpegCoded(const Bitmap& bitmap, bool progressive, bool arithmetic) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    // jpeg_mem_dest allocates the output with malloc, so it is copied into the vector and released
    // with std::free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.Width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.Height());
    cinfo.input_components = 3;
    // Lets the bitmap's rows go in without reordering the channels.
    cinfo.in_color_space = JCS_EXT_BGR;
    jpeg_set_defaults(&cinfo);
    if (progressive) jpeg_simple_progression(&cinfo);
    // Set after jpeg_set_defaults, which would otherwise reset it.
    cinfo.arith_code = arithmetic;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const but only read from here.
        JSAMPROW row = const_cast<uint8_t*>(bitmap.Row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> file(buffer, buffer + size);
    std::free(buffer);
    return file;
}

Bitmap Gradient(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bitmap.Row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // Blue rises from 40 to 200 across, green from 40 to 200 down, and red falls from 200
            // to 120 along the diagonal; max(1, ...) keeps a single-pixel width or height from
            // dividing by zero. For width 64, x = 63 gives 40 + 160 = 200.
            p[0] = static_cast<uint8_t>(40 + 160 * x / std::max(1, width - 1));
            p[1] = static_cast<uint8_t>(40 + 160 * y / std::max(1, height - 1));
            p[2] = static_cast<uint8_t>(200 - 80 * (x + y) / std::max(1, width + height - 2));
        }
    }
    return bitmap;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Any failed open or write throws, naming the path.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace pixadra::testing
