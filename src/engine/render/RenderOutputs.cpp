#include "engine/render/RenderOutputs.h"

#include <memory>

#include "engine/render/MosaicReplacement.h"
#include "engine/render/SourcesTable.h"
#include "engine/session/Session.h"
#include "support/AtomicFileWriter.h"

namespace pixadra {

void PutOutputsInPlace(const Session& session, const RenderRequest& request, const RenderTargets& targets,
                       ComposedMosaic& composed, const CellGrid& placed,
                       const std::optional<LikenessFigures>& figures, const Progress& progress) {
    std::unique_ptr<AtomicFileWriter> tableFile;
    if (request.sourcesTable)
        tableFile = WriteSourcesTableBeside(session, placed, targets.tablePath, progress);
    // The last moment a stop leaves the earlier files as they were.
    StopIfCancelled(session);
    ReplaceMosaicAndTable(*composed.file, targets.outputPath, tableFile.get(), targets.tablePath,
                          request.rename);
    // A copy left from before describes another file and is ignored.
    if (composed.losslessCopy) composed.losslessCopy->Publish();
    if (figures && !request.reportPath.empty()) WriteLikenessReport(request.reportPath, *figures);
}

}  // namespace pixadra
