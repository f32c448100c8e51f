#pragma once
// A finished BMP mosaic read back whole and written again (the cross-fade of whole pictures
// saves over it): known by its content, not its name. Mosaics of every format, read and written
// band by band, are in MosaicFiles.h.
#include <string>

#include "imaging/Bitmap.h"
#include "imaging/PictureLoader.h"

namespace pixadra {

enum class MosaicFileKind {
    Unreadable,  // no file of that name, or it cannot be read (the loader says why)
    Other,       // something a render does not write: another picture format, a palette or
                 // compressed BMP, or no picture at all
    Bmp24,       // an uncompressed BMP of 24 bits a pixel, as every render writes
};

// The format of the file at `path` by its first bytes; never throws.
MosaicFileKind MosaicFileKindOf(const std::string& path);

// Reads a mosaic file. The ceiling on pictures read does not apply: an uncompressed file holds
// every pixel it claims, so its size is its cost; a file of another format is refused unread.
// False (bitmap unchanged) with the reason in `failure` as LoadPicture gives it; never throws.
bool LoadMosaic(const std::string& path, Bitmap& mosaic, PictureLoadFailure* failure = nullptr);

// Writes `mosaic` over the mosaic file at `path` in that file's format, beside it and renamed
// into place. Throws PixadraError, before writing anything, when no mosaic this program writes
// stands there; FileError or SizeError when the writing fails (the file is then as it was).
void SaveMosaicOver(const Bitmap& mosaic, const std::string& path);

}  // namespace pixadra
