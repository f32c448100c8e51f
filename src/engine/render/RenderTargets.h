#pragma once
// The first step of a render: the request's figures checked, and the files it will write
// chosen, or the render declined, before a picture is read or a database loaded.
#include <optional>
#include <string>

#include "engine/render/RenderRequest.h"
#include "imaging/MosaicFormat.h"
#include "support/Messages.h"

namespace pixadra {

struct RenderTargets {
    std::string outputPath;  // the requested name as MosaicOutputName gives it
    MosaicFormat format = MosaicFormat::Bmp;
    std::string tablePath;  // the sources table beside the mosaic (written only when asked)
};

// Throws PixadraError or SizeError for figures no render takes (a use limit below 1, a tile
// without pixels, ...): a caller's fault, not the user's.
void CheckRequestFigures(const RenderRequest& request);

// The files of the render, or nothing after an information (or a question answered otherwise
// than Yes) when the render must not start: no database, an output that is the input picture
// or cannot be written, a likeness report that would replace a file of the render or cannot be
// written, or a zoomable mosaic that would replace a page and folder this program did not write.
std::optional<RenderTargets> ChooseRenderTargets(const Messages& messages, const RenderRequest& request);

}  // namespace pixadra
