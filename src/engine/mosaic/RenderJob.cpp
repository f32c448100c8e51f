#include "engine/mosaic/RenderJob.h"

#include <limits>
#include <memory>

#include "engine/database/IndexLoading.h"
#include "engine/matching/EmptyCellBound.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileGrid.h"
#include "engine/matching/TileMatching.h"
#include "engine/mosaic/BigBmp.h"
#include "engine/mosaic/Composition.h"
#include "engine/mosaic/MosaicPreview.h"
#include "engine/mosaic/MosaicReplacement.h"
#include "engine/mosaic/PsnrMeter.h"
#include "engine/mosaic/SourcesTable.h"
#include "engine/session/Session.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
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

bool WarningAnsweredNo(const Messages& messages, const std::string& key,
                       const std::vector<std::string>& args) {
    return ShowLanguageDialog(messages, MessageText(key, args), DialogKind::Warning, DialogButtons::YesNo) ==
           ModalResult::No;
}

// The product in 64 bits, held at the largest value where it would not fit.
int64_t SaturatedProduct(std::initializer_list<int64_t> factors) {
    int64_t product = 1;
    for (int64_t factor : factors) {
        if (__builtin_mul_overflow(product, factor, &product)) return std::numeric_limits<int64_t>::max();
    }
    return product;
}

// The output name with ".bmp" appended unless it ends in it (in any case).
std::string MosaicFileName(const std::string& outputPath) {
    return UpperExtension(outputPath) == ".BMP" ? outputPath : outputPath + ".bmp";
}

// Says which limit a mosaic of this size passes: nearly always its pixel block in memory (4
// bytes a pixel), which is larger than the file (3 bytes a pixel and the rows' padding).
void InformTooLarge(const Messages& messages, int64_t width, int64_t height) {
    const int64_t block = SaturatedProduct({width, height, 4});
    if (block <= TBigBmp::kMaxBytes) {
        Inform(messages, "MosaicTooLarge", {std::to_string(width), std::to_string(height)});
        return;
    }
    Inform(messages, "MosaicBlockTooLarge",
           {std::to_string(width), std::to_string(height), GroupedNumber(block, messages.decimalSeparator),
            GroupedNumber(TBigBmp::kMaxBytes, messages.decimalSeparator)});
}

std::string Kilobytes(int64_t bytes) {
    return std::to_string(RoundHalfEven(static_cast<long double>(bytes) / 1024));
}

}  // namespace

RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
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
    const int64_t targetArea = int64_t{request.tileWidth} * request.tileHeight;
    const TilePixels tile = MosaicTileSize(targetArea, request.shape);

    // Everything that can be refused is refused before a database is loaded or a file written.
    // Without a database every cell would stay white and overwrite a good mosaic.
    if (request.databaseNames.empty()) {
        Inform(session.messages, "NoDataBaseChoosen", {});
        return declined;
    }
    const std::string outputPath = MosaicFileName(request.outputPath);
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
    // mosaic or its table (by any name) nor find its folder closed when the work is done.
    if (!request.reportPath.empty()) {
        for (const std::string& path : {request.inputPath, outputPath, tablePath}) {
            if (SameFile(request.reportPath, path)) {
                Inform(session.messages, "ReportOverwritesFile", {request.reportPath, path});
                return declined;
            }
        }
        if (const std::string reason = WhyNotWritable(request.reportPath); !reason.empty()) {
            Inform(session.messages, "CanNotWriteReport", {request.reportPath, reason});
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
    try {
        TBigBmp::CheckSize(mosaicWidth, mosaicHeight);
    } catch (const SizeError&) {
        InformTooLarge(session.messages, mosaicWidth, mosaicHeight);
        return declined;
    }

    const int64_t need =
        SaturatedProduct({request.tileWidth, grid.Columns, 4, grid.Rows, request.tileHeight});
    const int64_t available = request.availableMemory ? request.availableMemory() : AvailableMemory();
    if (available - need <= 0 &&
        WarningAnsweredNo(session.messages, "NotEnoughMemory", {Kilobytes(available), Kilobytes(need)}))
        return declined;

    session.tiles.clear();
    for (const std::string& name : request.databaseNames)
        LoadDataBase(session, request.databaseFolder + name, {.clear = false}, progress);

    const int64_t loaded = static_cast<int64_t>(session.tiles.size());
    const int64_t rounds = RoundHalfEven(static_cast<long double>(request.tileCount) / request.useLimit);
    if (request.minDistance > 0) {
        const int64_t empty =
            MostCellsWithoutTile(cells.Columns, cells.Rows, loaded, request.useLimit, request.minDistance);
        if (empty > 0 &&
            WarningAnsweredNo(session.messages, "MinDistanceLeavesCellsEmpty", {std::to_string(empty)}))
            return declined;
    } else if (rounds >= loaded &&
               WarningAnsweredNo(session.messages, "MoreTilesAsInDatabase", {std::to_string(loaded - 1)})) {
        return declined;
    }

    AnalysePicture(session, picture, request.tileCount, request.shape, progress);
    const bool measuring = request.measureLikeness || !request.reportPath.empty();
    if (!measuring) picture = Bitmap();  // not needed any more; the mosaic needs the memory
    MatchingOptions matching;
    if (request.hasSeed) matching.seed = request.seed;
    matching.minDistance = request.minDistance;
    matching.assignment = request.assignment;
    matching.minUses = request.minUses;
    FindTiles(session, request.useLimit, request.shape, progress, matching);
    std::optional<LikenessFigures> figures;
    if (measuring) figures = MeasureMatching(session.grid, session.tiles, request.shape);
    std::optional<PsnrMeter> psnr;
    CompositionOptions composition;
    composition.colorCorrection = request.colorCorrection;
    if (measuring) {
        psnr.emplace(picture, GridColumns(session.grid), GridRows(session.grid), tile);
        composition.rowsComposed = [&](int32_t first, int32_t end, const SourceRows& rows) {
            psnr->AddRows(first, end, rows);
        };
    }

    // The mosaic and its table are both written in full beside their targets before either
    // replaces an earlier file, so a failure leaves the earlier pair as it was.
    std::unique_ptr<AtomicFileWriter> mosaicFile;
    std::unique_ptr<TBigBmp> mosaic = ComposeMosaic(
        session, targetArea, request.shape, request.databaseFolder,
        [&](const TBigBmp& composed) {
            mosaicFile = std::make_unique<AtomicFileWriter>(outputPath);
            composed.SaveToStream(*mosaicFile);
            mosaicFile->Complete();
        },
        progress, composition);
    // The preview comes from the mosaic in memory (the same pixels as the file read back), and
    // the mosaic's memory is free again before the table is built.
    Bitmap fitted;
    const bool fits =
        preview == nullptr || FitMosaicIntoBox(*mosaic, fitted, preview->Width(), preview->Height());
    mosaic.reset();
    std::unique_ptr<AtomicFileWriter> tableFile;
    if (request.sourcesTable) tableFile = WriteSourcesTableBeside(session, tablePath, progress);
    ReplaceMosaicAndTable(*mosaicFile, tableFile.get(), tablePath, request.rename);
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

}  // namespace pixadra
