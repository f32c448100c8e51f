/*
 * Streams a picture into a 24-bit BMP as it is produced. The constructor writes the headers, and
 * AddRows places each band of top-down rows at its bottom-up position in the file. Complete checks
 * that every row arrived before the file is finished, and Publish and TryPublish run Complete
 * first.
 */
#include "imaging/BmpRowWriter.h"

#include <cstring>

#include "imaging/BmpWriter.h"
#include "support/Errors.h"

namespace pixadra {

BmpRowWriter::BmpRowWriter(const std::string& path, int32_t width, int32_t height, int32_t pixelsPerMetre)
    : width_(width), height_(height) {
    const auto headers = BmpHeaders24(width, height, pixelsPerMetre);  // refuses the size first
    // The writer is created only after the headers are built, so an oversized picture throws
    // before any writer exists.
    file_ = std::make_unique<AtomicFileWriter>(path);
    file_->Write(headers.data(), headers.size());
}

void BmpRowWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    if (count <= 0) return;
    if (count > height_ - next_) throw PixadraError("More rows than the BMP's " + std::to_string(height_));
    const auto rowBytes = static_cast<std::size_t>(BmpRowBytes(width_));
    const std::size_t pixelBytes = static_cast<std::size_t>(width_) * 3;
    // The band bottom row first, each row padded with zeros, in one write.
    band_.assign(rowBytes * static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        std::memcpy(band_.data() + static_cast<std::size_t>(count - 1 - i) * rowBytes,
                    rows + static_cast<std::size_t>(i) * stride, pixelBytes);
    // For example, with height 10, nothing written yet and count 3, the band fills file rows 7 to
    // 9, and its first (top) row lands in row 9, the last one stored; 54 skips the headers.
    const int64_t firstFileRow = int64_t{height_} - next_ - count;
    file_->WriteAt(54 + firstFileRow * static_cast<int64_t>(rowBytes), band_.data(), band_.size());
    next_ += count;
}

void BmpRowWriter::Complete() {
    if (next_ != height_)
        throw PixadraError("The BMP got " + std::to_string(next_) + " of its " + std::to_string(height_) +
                           " rows");
    // The band buffer is released here, since no more rows may follow.
    band_ = {};
    file_->Complete();
}

void BmpRowWriter::Publish() {
    Complete();
    file_->Publish();
}

int BmpRowWriter::TryPublish(const FileRenamer& rename) {
    Complete();
    return file_->TryPublish(rename);
}

}  // namespace pixadra
