#include "engine/render/RenderTargets.h"

#include <sys/stat.h>

#include <vector>

#include "engine/database/TileDetailFile.h"
#include "engine/render/RenderQuestions.h"
#include "imaging/MosaicFiles.h"
#include "imaging/deepzoom/DeepZoomOwnership.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {

void CheckRequestFigures(const RenderRequest& request) {
    if (request.useLimit < 1)
        throw PixadraError("The use limit of a tile must be at least 1, not " +
                           std::to_string(request.useLimit));
    if (request.minDistance < 0 || request.minUses < 0 || request.colorCorrection < 0 ||
        request.colorCorrection > 100) {
        throw PixadraError("A minimum distance of " + std::to_string(request.minDistance) + ", at least " +
                           std::to_string(request.minUses) + " uses and a colour correction of " +
                           std::to_string(request.colorCorrection) + " % are not all possible");
    }
    if (request.tileWidth < 1 || request.tileHeight < 1) {
        throw SizeError("A tile of " + std::to_string(request.tileWidth) + " x " +
                        std::to_string(request.tileHeight) + " pixels is not possible");
    }
}

std::optional<RenderTargets> ChooseRenderTargets(const Messages& messages, const RenderRequest& request) {
    // Without a database every cell would stay white and overwrite a good mosaic.
    if (request.databaseNames.empty()) {
        InformUser(messages, "NoDataBaseChoosen", {});
        return std::nullopt;
    }
    const std::string outputPath = MosaicOutputName(request.outputPath);
    const MosaicFormat format = MosaicFormatOf(outputPath);
    if (SameFile(outputPath, request.inputPath)) {
        InformUser(messages, "OutputIsPicture", {outputPath, request.inputPath});
        return std::nullopt;
    }
    const std::string tablePath = outputPath + ".source.csv";
    for (const std::string& path : {outputPath, tablePath}) {
        if (path == tablePath && !request.sourcesTable) continue;
        if (const std::string reason = WhyNotWritable(path); !reason.empty()) {
            InformUser(messages, "CanNotWriteMosaic", {path, reason});
            return std::nullopt;
        }
    }
    // The likeness report, written after the mosaic, must neither replace the picture, the
    // mosaic, its table or a file of the databases used (by any name) nor find its folder
    // closed when the work is done.
    if (!request.reportPath.empty()) {
        std::vector<std::string> kept = {request.inputPath, outputPath, tablePath};
        for (const std::string& name : request.databaseNames)
            for (const std::string& file :
                 {request.databaseFolder + name + ".idx", request.databaseFolder + name + ".dat",
                  request.databaseFolder + name + ".idx~", TileDetailPath(request.databaseFolder + name)})
                kept.push_back(file);
        // A zoomable mosaic's page and everything in its tiles folder are the mosaic's too.
        if (format == MosaicFormat::DeepZoom) {
            if (const std::string part = ZoomablePartHolding(request.reportPath, outputPath); !part.empty()) {
                InformUser(messages, "ReportOverwritesFile", {request.reportPath, part});
                return std::nullopt;
            }
        }
        for (const std::string& path : kept) {
            if (SameFile(request.reportPath, path)) {
                InformUser(messages, "ReportOverwritesFile", {request.reportPath, path});
                return std::nullopt;
            }
        }
        // The report replaces only a file: never a device, a FIFO or a folder of its name.
        if (struct stat st{}; ::stat(request.reportPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            InformUser(messages, "CanNotWriteReport", {request.reportPath, "not a regular file"});
            return std::nullopt;
        }
        if (const std::string reason = WhyNotWritable(request.reportPath); !reason.empty()) {
            InformUser(messages, "CanNotWriteReport", {request.reportPath, reason});
            return std::nullopt;
        }
    }
    // A zoomable mosaic replaces the page and tiles folder beside it: a page a browser saved
    // "complete" has a pair of those names.
    if (format == MosaicFormat::DeepZoom) {
        if (const std::vector<std::string> foreign = ForeignZoomableParts(outputPath); !foreign.empty()) {
            std::string named = foreign[0];
            for (std::size_t i = 1; i < foreign.size(); ++i) named += "“, „" + foreign[i];
            if (AskBeforeDestroying(messages, MessageText("ZoomableReplacesForeignFiles",
                                                          {outputPath, named})) != ModalResult::Yes)
                return std::nullopt;
        }
    }
    return RenderTargets{outputPath, format, tablePath};
}

}  // namespace pixadra
