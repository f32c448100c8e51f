// libFuzzer target: the readers a cross-fade reads a mosaic back with, row by row, over arbitrary
// bytes. The first byte chooses the format (BMP, PNG, TIFF, JPEG); the rest is the file. Every
// row of a picture that opens is read, one at a time. Refusals are exceptions derived from
// PixadraError; anything else is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "imaging/MosaicReader.h"
#include "support/Errors.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    static const char* const kSuffixes[] = {".bmp", ".png", ".tif", ".jpg"};
    const std::string path = pixadra::fuzz::WriteScratchFile(data + 1, size - 1, kSuffixes[data[0] % 4]);
    try {
        const auto reader = pixadra::OpenMosaicReader(path, pixadra::fuzz::kPictureCeiling);
        std::vector<uint8_t> row(static_cast<std::size_t>(reader->Width()) * 3);
        for (int y = 0; y < reader->Height(); ++y) reader->ReadRows(row.data(), row.size(), 1);
    } catch (const pixadra::PixadraError&) {
    }
    std::remove(path.c_str());  // the scratch files of the other formats would stay behind
    return 0;
}
