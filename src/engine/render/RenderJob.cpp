#include "engine/render/RenderJob.h"

#include <sys/stat.h>

#include <limits>
#include <memory>

#include "engine/crossfade/LosslessCopy.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/TileDetailFile.h"
#include "engine/likeness/PsnrMeter.h"
#include "engine/matching/EmptyCellBound.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileGrid.h"
#include "engine/matching/TileMatching.h"
#include "engine/render/BandComposition.h"
#include "engine/render/Composition.h"
#include "engine/render/MosaicReplacement.h"
#include "engine/render/SourcesTable.h"
#include "engine/render/TileSupply.h"
#include "engine/session/Session.h"
#include "imaging/BmpWriter.h"
#include "imaging/MosaicFiles.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/deepzoom/DeepZoomOwnership.h"
#include "imaging/deepzoom/DeepZoomWriter.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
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
bool WarningAnsweredNo(const Messages& messages, const std::string& key, const std::vector<std::string>& args,
                       const std::string& postscript = {}) {
    return AskBeforeContinuing(messages, MessageText(key, args), postscript) == ModalResult::No;
}

// The product in 64 bits, held at the largest value where it would not fit.
int64_t SaturatedProduct(std::initializer_list<int64_t> factors) {
    int64_t product = 1;
    for (int64_t factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product)) return std::numeric_limits<int64_t>::max();
    }
    return product;
}

// Rows a format's writer holds besides the band: a BMP turns the band upside down, a TIFF
// keeps a row of tiles and its compressed copy, libjpeg a few rows of blocks.
int64_t WriterRows(MosaicFormat format, int bandRows) {
    switch (format) {
        case MosaicFormat::Bmp:
            return bandRows;
        case MosaicFormat::Png:
            return 2;
        case MosaicFormat::Tiff:
            return 2 * 256;
        case MosaicFormat::Jpeg:
            return 2 * 16 + 2;  // and the lossless copy's row
        case MosaicFormat::DeepZoom:
            return 0;  // its own need is counted whole (DeepZoomWriter::MemoryNeed)
    }
    return bandRows;
}

// What the zoomable mosaic's writer holds; the most there is when it cannot take the size.
int64_t DeepZoomNeed(int64_t width, int64_t height) {
    try {
        if (width > INT32_MAX || height > INT32_MAX) return std::numeric_limits<int64_t>::max() / 2;
        return DeepZoomWriter::MemoryNeed(static_cast<int>(width), static_cast<int>(height));
    } catch (const SizeError&) {
        return std::numeric_limits<int64_t>::max() / 2;
    }
}

// Why a mosaic of this size cannot be written in its format: the message's key and arguments,
// or no key.
std::pair<std::string, std::vector<std::string>> FormatRefusal(MosaicFormat format, int64_t width,
                                                               int64_t height) {
    const std::vector<std::string> size = {std::to_string(width), std::to_string(height)};
    if (!MosaicFormatAvailable(format)) return {"FormatNotAvailable", {MosaicFormatName(format)}};
    if (width > INT32_MAX || height > INT32_MAX) return {"MosaicSidesTooLarge", size};
    if (format == MosaicFormat::Bmp) {
        try {
            BmpHeaders24(width, height);
        } catch (const SizeError&) {
            return {"MosaicTooLarge", size};
        }
    }
    if (format == MosaicFormat::DeepZoom) {
        try {
            DeepZoomWriter::MemoryNeed(static_cast<int>(width), static_cast<int>(height));
        } catch (const SizeError&) {
            return {"MosaicSidesTooLarge", size};
        }
    }
    if (format == MosaicFormat::Jpeg && (width > kMaxJpegMosaicSide || height > kMaxJpegMosaicSide))
        return {"JpegTooLarge", {size[0], size[1], std::to_string(kMaxJpegMosaicSide)}};
    return {};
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

std::string Kilobytes(int64_t bytes) {
    return std::to_string(RoundHalfEven(static_cast<long double>(bytes) / 1024));
}

// The supply warning: the highest tile index with, after it, how many cells stay white; or, when
// the tiles just suffice, that they will be used up to the limit. "MoreTilesAsInDatabase" keeps
// its one argument, so language files written for it still read right.
bool SupplyWarningAnsweredNo(const Messages& messages, int64_t cells, int64_t tiles, int32_t useLimit) {
    const int64_t white = CellsWithoutTile(cells, tiles, useLimit);
    if (white > 0) {
        return WarningAnsweredNo(messages, "MoreTilesAsInDatabase", {std::to_string(tiles - 1)},
                                 FormatLanguageWord(messages, "Messages", "MoreTilesCellsLeftWhite",
                                                    {std::to_string(tiles), std::to_string(useLimit),
                                                     std::to_string(white), std::to_string(cells)}));
    }
    return WarningAnsweredNo(messages, "TilesUsedToTheLimit",
                             {std::to_string(cells), std::to_string(useLimit)});
}

}  // namespace

int64_t BandRenderMemory(int64_t width, int64_t height, int tileHeight, MosaicFormat format,
                         int64_t tileCacheBytes) {
    const int64_t rowBytes = SaturatedProduct({width, 3});
    const int bandRows = BandTileRows(tileHeight) * std::max(tileHeight, 1);
    const int64_t rows = bandRows + WriterRows(format, bandRows);
    // The cache holds the budget, or one band's tiles when they alone pass it (never more than
    // the band's pixels), and never more than the whole mosaic's pixels.
    const int64_t cache = std::min(std::max(tileCacheBytes, SaturatedProduct({rowBytes, bandRows})),
                                   SaturatedProduct({rowBytes, height}));
    const int64_t writer = format == MosaicFormat::DeepZoom ? DeepZoomNeed(width, height) : 0;
    return SaturatedProduct({rowBytes, rows}) + cache + writer;
}

namespace {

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
    if (request.match == TileMatch::Detail && request.assignment == TileAssignment::Optimal)
        throw PixadraError("The best assignment cannot match tiles by their detail yet");
    if (request.tileWidth < 1 || request.tileHeight < 1) {
        throw SizeError("A tile of " + std::to_string(request.tileWidth) + " x " +
                        std::to_string(request.tileHeight) + " pixels is not possible");
    }
    const int64_t targetArea = int64_t{request.tileWidth} * request.tileHeight;
    const TilePixels tile = MosaicTileSize(targetArea, request.shape);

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
    // Callers that recorded no size get the picture's own.
    const int64_t recordedWidth = request.inputWidth > 0 ? request.inputWidth : picture.Width();
    const int64_t recordedHeight = request.inputHeight > 0 ? request.inputHeight : picture.Height();
    const GridSize grid = CalcTileGrid(recordedWidth, recordedHeight, request.tileCount, request.shape);
    // The analysis cuts the picture as it is now, which may differ from the recorded size.
    const GridSize cells = CalcTileGrid(picture.Width(), picture.Height(), request.tileCount, request.shape);
    if (grid.Columns <= 0 || grid.Rows <= 0 || cells.Columns <= 0 || cells.Rows <= 0 || tile.width <= 0 ||
        tile.height <= 0) {
        const bool recordedEmpty = grid.Columns <= 0 || grid.Rows <= 0;
        Inform(session.messages, "TooManyTilesForPicture",
               {std::to_string(recordedEmpty ? recordedWidth : picture.Width()),
                std::to_string(recordedEmpty ? recordedHeight : picture.Height()),
                std::to_string(request.tileCount)});
        return declined;
    }
    const int64_t mosaicWidth = int64_t{cells.Columns} * tile.width;
    const int64_t mosaicHeight = int64_t{cells.Rows} * tile.height;
    if (const auto [key, args] = FormatRefusal(format, mosaicWidth, mosaicHeight); !key.empty()) {
        Inform(session.messages, key, args);
        return declined;
    }

    const int64_t need =
        BandRenderMemory(int64_t{grid.Columns} * tile.width, int64_t{grid.Rows} * tile.height, tile.height,
                         format, request.bands.tileCacheBytes);
    const int64_t available = request.availableMemory ? request.availableMemory() : AvailableMemory();
    if (available - need <= 0 &&
        WarningAnsweredNo(session.messages, "NotEnoughMemory", {Kilobytes(available), Kilobytes(need)}))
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
    const int64_t rounds = RoundHalfEven(static_cast<long double>(request.tileCount) / request.useLimit);
    if (request.minDistance > 0) {
        const int64_t empty =
            MostCellsWithoutTile(cells.Columns, cells.Rows, loaded, request.useLimit, request.minDistance);
        if (empty > 0 &&
            WarningAnsweredNo(session.messages, "MinDistanceLeavesCellsEmpty", {std::to_string(empty)}))
            return declined;
    } else if (rounds >= loaded &&
               SupplyWarningAnsweredNo(session.messages, int64_t{cells.Columns} * cells.Rows, loaded,
                                       request.useLimit)) {
        return declined;
    }

    StopIfCancelled(session);
    AnalysePicture(session, picture, request.tileCount, request.shape, progress);
    const bool measuring = request.measureLikeness || !request.reportPath.empty();
    if (!measuring) picture = Bitmap();  // not needed any more; the mosaic needs the memory
    MatchingOptions matching;
    if (request.hasSeed) matching.seed = request.seed;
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
        OpenMosaicFile(format, outputPath, mosaicWidth, mosaicHeight, writerOptions);
    std::vector<RowConsumer*> consumers = {mosaicFile.get()};
    // A JPEG loses detail; its pixels are kept losslessly for the cross-fade, which would
    // otherwise lose again.
    std::unique_ptr<LosslessCopyWriter> lossless;
    if (format == MosaicFormat::Jpeg && !request.cacheFolder.empty()) {
        lossless =
            std::make_unique<LosslessCopyWriter>(request.cacheFolder, outputPath, mosaicWidth, mosaicHeight);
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
    ComposeMosaicInBands(session, targetArea, request.shape, request.databaseFolder, consumers, progress,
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
