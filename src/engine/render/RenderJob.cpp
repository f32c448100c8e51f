#include "engine/render/RenderJob.h"

#include <sys/stat.h>

#include <memory>
#include <variant>

#include "engine/crossfade/LosslessCopy.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/TileDetailFile.h"
#include "engine/likeness/PsnrMeter.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/BandComposition.h"
#include "engine/render/MosaicReplacement.h"
#include "engine/render/SourcesTable.h"
#include "engine/session/Session.h"
#include "imaging/MosaicFiles.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/deepzoom/DeepZoomOwnership.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/SystemInfo.h"
#include "support/Text.h"

namespace pixadra {
namespace {

// An information with OK; a refused picture's message ends with why it did not load.
void Inform(const Messages& messages, const std::string& key, const std::vector<std::string>& args,
            const PictureLoadFailure& failure = {}) {
    ShowLanguageDialog(messages, MessageText(key, args), DialogKind::Information, DialogButtons::Ok,
                       PictureFailurePostscript(messages, failure));
}

// Enter answers No: a slip of the key must not render over a good mosaic.
bool WarningAnsweredNo(const Messages& messages, const PlanMessage& warning,
                       const std::string& postscript = {}) {
    return AskBeforeContinuing(messages, MessageText(warning.key, warning.args), postscript) ==
           ModalResult::No;
}

// The composed rows, band by band, to the likeness's PSNR.
class RowsToMeter : public RowConsumer {
  public:
    explicit RowsToMeter(PsnrMeter& meter) : meter_(meter) {}
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override {
        meter_.AddRows(next_, next_ + count,
                       [rows, stride](int y) { return rows + static_cast<std::size_t>(y) * stride; });
        next_ += count;
    }

  private:
    PsnrMeter& meter_;
    int32_t next_ = 0;
};

// The job's steps; a stop comes out of them as Cancelled.
RenderResult RenderSteps(Session& session, const RenderRequest& request, PreviewImage* preview,
                         const Progress& progress) {
    const RenderResult declined{RenderOutcome::Declined, request.outputPath, std::nullopt};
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

    // Everything that can be refused is refused before a database is loaded or a file written.
    // Without a database every cell would stay white and overwrite a good mosaic.
    if (request.databaseNames.empty()) {
        Inform(session.messages, "NoDataBaseChoosen", {});
        return declined;
    }
    const std::string outputPath = MosaicOutputName(request.outputPath);
    const MosaicFormat format = MosaicFormatOf(outputPath);
    if (SameFile(outputPath, request.inputPath)) {
        Inform(session.messages, "OutputIsPicture", {outputPath, request.inputPath});
        return declined;
    }
    const std::string tablePath = outputPath + ".source.csv";
    for (const std::string& path : {outputPath, tablePath}) {
        if (path == tablePath && !request.sourcesTable) continue;
        if (const std::string reason = WhyNotWritable(path); !reason.empty()) {
            Inform(session.messages, "CanNotWriteMosaic", {path, reason});
            return declined;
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
                Inform(session.messages, "ReportOverwritesFile", {request.reportPath, part});
                return declined;
            }
        }
        for (const std::string& path : kept) {
            if (SameFile(request.reportPath, path)) {
                Inform(session.messages, "ReportOverwritesFile", {request.reportPath, path});
                return declined;
            }
        }
        // The report replaces only a file: never a device, a FIFO or a folder of its name.
        if (struct stat st{}; ::stat(request.reportPath.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            Inform(session.messages, "CanNotWriteReport", {request.reportPath, "not a regular file"});
            return declined;
        }
        if (const std::string reason = WhyNotWritable(request.reportPath); !reason.empty()) {
            Inform(session.messages, "CanNotWriteReport", {request.reportPath, reason});
            return declined;
        }
    }
    // A zoomable mosaic replaces the page and tiles folder beside it: a page a browser saved
    // "complete" has a pair of those names.
    if (format == MosaicFormat::DeepZoom) {
        if (const std::vector<std::string> foreign = ForeignZoomableParts(outputPath); !foreign.empty()) {
            std::string named = foreign[0];
            for (std::size_t i = 1; i < foreign.size(); ++i) named += "“, „" + foreign[i];
            if (AskBeforeDestroying(session.messages, MessageText("ZoomableReplacesForeignFiles",
                                                                  {outputPath, named})) != ModalResult::Yes)
                return declined;
        }
    }
    Bitmap picture;
    PictureLoadFailure failure;
    if (!LoadPicture(request.inputPath, picture, &failure, session.pictureCeiling)) {
        Inform(session.messages, "CanNotRenderPicture", {request.inputPath}, failure);
        return declined;
    }
    // The plan decides the grid, the tiles, the format's limits and the memory, as the options
    // page and --dry-run show them.
    const PlannedRender planned =
        PlanRender(request, {picture.Width(), picture.Height()},
                   request.availableMemory ? request.availableMemory() : AvailableMemory());
    if (const auto* refusal = std::get_if<PlanRefusal>(&planned)) {
        Inform(session.messages, refusal->message.key, refusal->message.args);
        return declined;
    }
    const RenderPlan& plan = std::get<RenderPlan>(planned);
    const TilePixels tile = plan.tile;
    const int64_t mosaicWidth = plan.width, mosaicHeight = plan.height;
    if (const auto warning = MemoryWarning(plan); warning && WarningAnsweredNo(session.messages, *warning))
        return declined;

    session.tiles.clear();
    for (const std::string& name : request.databaseNames) {
        StopIfCancelled(session);
        const std::size_t first = session.tiles.size();
        LoadDataBase(session, request.databaseFolder + name, {.clear = false, .fileNames = false}, progress);
        if (request.match == TileMatch::Detail)
            LoadTileDetails(session, request.databaseFolder + name, first, progress);
    }

    const int64_t loaded = static_cast<int64_t>(session.tiles.size());
    if (const auto warning = TileSupplyWarning(plan, request, loaded); warning) {
        const std::string postscript =
            warning->postscript ? FormatLanguageWord(session.messages, "Messages", warning->postscript->key,
                                                     warning->postscript->args)
                                : std::string();
        if (WarningAnsweredNo(session.messages, warning->message, postscript)) return declined;
    }

    StopIfCancelled(session);
    AnalysePicture(session, picture, request.tileCount, request.shape, progress);
    const bool measuring = request.measureLikeness || !request.reportPath.empty();
    if (!measuring) picture = Bitmap();  // not needed any more; the mosaic needs the memory
    MatchingOptions matching;
    matching.seed = request.seed;
    matching.minDistance = request.minDistance;
    matching.assignment = request.assignment;
    matching.minUses = request.minUses;
    matching.match = request.match;
    matching.detailWeight = request.detailWeight;
    FindTiles(session, request.useLimit, request.shape, progress, matching);
    std::optional<LikenessFigures> figures;
    if (measuring) {
        figures = MeasureMatching(session.grid, session.tiles, request.shape);
        figures->byDetail = request.match == TileMatch::Detail;
    }
    // The mosaic and its table are both written in full beside their targets before either
    // replaces an earlier file, so a failure leaves the earlier pair as it was.
    const MosaicWriterOptions writerOptions{
        .dpi = request.dpi, .quality = request.quality, .bigTiffThreshold = request.bigTiffThreshold};
    std::unique_ptr<PictureWriter> mosaicFile =
        OpenMosaicFile(plan.format, outputPath, mosaicWidth, mosaicHeight, writerOptions);
    std::vector<RowConsumer*> consumers = {mosaicFile.get()};
    // A JPEG loses detail; its pixels are kept losslessly for the cross-fade, which would
    // otherwise lose again.
    std::unique_ptr<LosslessCopyWriter> lossless;
    if (plan.format == MosaicFormat::Jpeg && !request.losslessCopyFolder.empty()) {
        lossless = std::make_unique<LosslessCopyWriter>(request.losslessCopyFolder, outputPath, mosaicWidth,
                                                        mosaicHeight);
        consumers.push_back(lossless.get());
    }
    // The preview comes from the composed rows: the same pixels as the file read back.
    std::unique_ptr<BoxFitStream> fitting;
    if (preview != nullptr) {
        fitting =
            std::make_unique<BoxFitStream>(static_cast<int>(mosaicWidth), static_cast<int>(mosaicHeight),
                                           preview->Width(), preview->Height());
        consumers.push_back(fitting.get());
    }
    std::optional<PsnrMeter> psnr;
    std::unique_ptr<RowsToMeter> meter;
    if (measuring) {
        psnr.emplace(picture, GridColumns(session.grid), GridRows(session.grid), tile);
        meter = std::make_unique<RowsToMeter>(*psnr);
        consumers.push_back(meter.get());
    }
    consumers.insert(consumers.end(), request.rowConsumers.begin(), request.rowConsumers.end());
    BandOptions bands = request.bands;
    bands.colorCorrection = request.colorCorrection;
    ComposeMosaicInBands(session, plan.targetArea, request.shape, request.databaseFolder, consumers, progress,
                         bands);
    Bitmap fitted;
    const bool fits = fitting == nullptr || fitting->Fitted(fitted);
    fitting.reset();
    std::unique_ptr<AtomicFileWriter> tableFile;
    if (request.sourcesTable) tableFile = WriteSourcesTableBeside(session, tablePath, progress);
    // The last moment a stop leaves the earlier files as they were.
    StopIfCancelled(session);
    ReplaceMosaicAndTable(*mosaicFile, outputPath, tableFile.get(), tablePath, request.rename);
    // The copy names the file it belongs to, so it is put in place after it; a copy left from
    // before describes another file and is ignored.
    if (lossless) lossless->Publish();
    if (figures) {
        figures->psnr = psnr->Psnr();
        if (!request.reportPath.empty()) WriteLikenessReport(request.reportPath, *figures);
    }

    if (!fits) {
        ShowLanguageDialog(session.messages, MessageText("CanNotOpenDonePicture"), DialogKind::Error,
                           DialogButtons::Ok);
        return {RenderOutcome::Unreadable, outputPath, figures};
    }
    if (preview != nullptr) preview->Show(fitted);
    return {RenderOutcome::Previewed, outputPath, figures};
}

}  // namespace

RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress) {
    try {
        return RenderSteps(session, request, preview, progress);
    } catch (const Cancelled&) {
        // The files being written went with their writers; the progress is left clean.
        progress.End();
        return {RenderOutcome::Cancelled, request.outputPath, std::nullopt};
    }
}

}  // namespace pixadra
