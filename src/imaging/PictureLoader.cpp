#include "imaging/PictureLoader.h"

#include <exception>
#include <new>
#include <vector>

#include "imaging/PictureCeiling.h"
#include "support/FileSystem.h"
#include "support/Text.h"

namespace pixadra {

namespace {

using Decoder = Bitmap (*)(const uint8_t*, std::size_t, const std::string&);

Decoder DecoderFor(const std::string& extension) {
    if (extension == ".JPG" || extension == ".JPEG") return DecodeJpeg;
    if (extension == ".PNG") return DecodePng;
    if (extension == ".GIF") return DecodeGif;
    return nullptr;
}

}  // namespace

bool LoadPicture(const std::string& fileName, Bitmap& bitmap) {
    return LoadPicture(fileName, bitmap, nullptr);
}

bool LoadPicture(const std::string& fileName, Bitmap& bitmap, PictureLoadFailure* failure) {
    // Every failure, an exhausted memory included, is the answer false; the caller's bitmap is
    // only replaced by a complete picture.
    const auto refuse = [failure](bool tooLarge, const char* message) noexcept {
        try {
            if (failure) *failure = PictureLoadFailure{tooLarge, message};
        } catch (...) {
            // out of memory for the message: the answer false still stands
        }
        return false;
    };
    try {
        const std::string extension = UpperExtension(fileName);
        if (!FileExists(fileName)) return refuse(false, "");
        if (extension == ".HPI") {
            bitmap = ReadHpiFile(fileName);
            return true;
        }
        if (extension == ".BMP") {
            bitmap = ReadBmpFile(fileName);
            return true;
        }
        const Decoder decode = DecoderFor(extension);
        if (!decode) return refuse(false, "");
        const std::vector<uint8_t> bytes = ReadWholeFile(fileName);
        bitmap = decode(bytes.data(), bytes.size(), fileName);
        return true;
    } catch (const PictureTooLargeError& error) {
        return refuse(true, error.what());
    } catch (const std::bad_alloc&) {
        return refuse(false, "Not enough memory to read the picture");
    } catch (const std::exception& error) {
        return refuse(false, error.what());
    } catch (...) {
        return refuse(false, "Cannot read the picture");
    }
}

}  // namespace pixadra
