// libpng reports errors by longjmp, so every libpng call runs inside a guard whose frame holds
// nothing to destroy, and the write callback turns our exceptions into libpng errors.
#include "imaging/PngRowWriter.h"

#include <png.h>
#include <zlib.h>

#include <string>

#include "imaging/MosaicFormat.h"
#include "imaging/PngErrors.h"
#include "support/AtomicFileWriter.h"
#include "support/Errors.h"

namespace pixadra {

// Everything libpng's callbacks and the guard need. next counts the rows written. finished records
// that the end of the PNG has been written. The closing pair is written by Complete.
struct PngWriteState : PngErrorHook {
    std::unique_ptr<AtomicFileWriter> file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    int32_t height = 0;
    int32_t next = 0;
    bool finished = false;
    std::string closingKeyword, closingText;

    // When the info struct was never created, only the write struct is freed.
    ~PngWriteState() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

namespace {

// This is libpng's write callback. A failed write keeps its text in message and becomes a libpng
// error, which Check turns into a FileError.
void WriteToFile(png_structp png, png_bytep data, png_size_t length) {
    PngWriteState* state = PngStateOf<PngWriteState>(png);
    try {
        state->file->Write(data, length);
    } catch (const std::exception& error) {
        state->message = error.what();
        png_error(png, "write failed");
    }
}

// libpng's flush requests do nothing; the file is finished only through its writer in Complete.
void FlushNothing(png_structp) {}

// Turns a guard that failed into a FileError that carries the kept message.
void Check(PngWriteState& state, bool ok) {
    if (!ok) throw FileError("Cannot write the PNG file: " + state.message);
}

}  // namespace

PngRowWriter::PngRowWriter(const std::string& path, int32_t width, int32_t height, int dpi, int level,
                           const std::string& keyword, const std::string& text)
    : state_(std::make_unique<PngWriteState>()) {
    // Sizes are checked before the file is opened, so a refused size leaves nothing on disk.
    if (width <= 0 || height <= 0)
        throw SizeError("A PNG file cannot hold " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels");
    PngWriteState& state = *state_;
    state.height = height;
    state.file = std::make_unique<AtomicFileWriter>(path);
    state.png = CreatePngWriteStruct(state);
    if (state.png == nullptr) throw std::bad_alloc();
    state.info = png_create_info_struct(state.png);
    if (state.info == nullptr) throw std::bad_alloc();
    // png_text takes non-const char pointers, so the keyword and text are copied into strings that
    // live until the constructor ends.
    png_text chunk{};
    std::string keywordCopy = keyword, textCopy = text;
    chunk.compression = PNG_TEXT_COMPRESSION_NONE;
    chunk.key = keywordCopy.data();
    chunk.text = textCopy.data();
    Check(state, PngGuard(state, [&] {
              // The state is handed to libpng, so both callbacks reach it through PngStateOf.
              png_set_write_fn(state.png, &state, WriteToFile, FlushNothing);
              png_set_user_limits(state.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
              png_set_compression_level(state.png, level);
              // Filtered rows are small differences: zlib's run-length strategy is several times
              // faster than its full search and about as small (TiffRowWriter says more).
              png_set_compression_strategy(state.png, Z_RLE);
              // An 8-bit RGB non-interlaced header is the layout the row reader streams back.
              png_set_IHDR(state.png, state.info, static_cast<png_uint_32>(width),
                           static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                           PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
              if (dpi > 0) {
                  // The same density goes on both axes.
                  const auto ppm = static_cast<png_uint_32>(PixelsPerMetre(dpi));
                  png_set_pHYs(state.png, state.info, ppm, ppm, PNG_RESOLUTION_METER);
              }
              // An empty keyword writes no tEXt chunk, even when text is given.
              if (!keyword.empty()) png_set_text(state.png, state.info, &chunk, 1);
              png_write_info(state.png, state.info);
              // This is set after the header, so the rows may be handed over in blue, green, red
              // order.
              png_set_bgr(state.png);
          }));
}

PngRowWriter::~PngRowWriter() = default;

void PngRowWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    PngWriteState& state = *state_;
    // Extra rows are refused before any of them is written.
    if (count > state.height - state.next)
        throw PixadraError("More rows than the PNG's " + std::to_string(state.height));
    for (int i = 0; i < count; ++i) {
        // libpng only reads the row; its interface lacks the const.
        auto* row = const_cast<png_bytep>(rows + static_cast<std::size_t>(i) * stride);
        Check(state, PngGuard(state, [&] { png_write_row(state.png, row); }));
    }
    state.next += count;
}

void PngRowWriter::Complete() {
    PngWriteState& state = *state_;
    // The end of the PNG is written once. A second Complete, for example the one Publish makes,
    // only completes the file again.
    if (!state.finished) {
        // The end cannot be written before every row has been written.
        if (state.next != state.height)
            throw PixadraError("The PNG got " + std::to_string(state.next) + " of its " +
                               std::to_string(state.height) + " rows");
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = state.closingKeyword.data();
        chunk.text = state.closingText.data();
        Check(state, PngGuard(state, [&] {
                  // The closing chunk goes through the info struct, so png_write_end places it
                  // after the pixel data.
                  if (state.closingKeyword.empty()) {
                      png_write_end(state.png, nullptr);
                  } else {
                      png_set_text(state.png, state.info, &chunk, 1);
                      png_write_end(state.png, state.info);
                  }
              }));
        state.finished = true;
    }
    state.file->Complete();
}

void PngRowWriter::Publish() {
    // Publishing always completes first, so rows still missing throw before anything is moved.
    Complete();
    state_->file->Publish();
}

void PngRowWriter::PublishAs(const std::string& target) {
    Complete();
    state_->file->PublishAs(target);
}

// Takes effect only if called before the first Complete, since later calls find finished set.
void PngRowWriter::SetClosingText(const std::string& keyword, const std::string& text) {
    state_->closingKeyword = keyword;
    state_->closingText = text;
}

// Returns 0 or the errno from rename. On failure the completed file stays ready for another try.
int PngRowWriter::TryPublish(const FileRenamer& rename) {
    Complete();
    return state_->file->TryPublish(rename);
}

}  // namespace pixadra
