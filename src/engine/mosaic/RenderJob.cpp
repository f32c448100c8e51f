#include "engine/mosaic/RenderJob.h"

#include <limits>
#include <memory>

#include "engine/database/IndexLoading.h"
#include "engine/matching/PictureAnalysis.h"
#include "engine/matching/TileGrid.h"
#include "engine/matching/TileMatching.h"
#include "engine/mosaic/BigBmp.h"
#include "engine/mosaic/Composition.h"
#include "engine/mosaic/MosaicPreview.h"
#include "engine/mosaic/SourcesTable.h"
#include "engine/mosaic/TileSupply.h"
#include "engine/session/Session.h"
#include "imaging/PictureFailureWords.h"
#include "imaging/PictureLoader.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
#include "support/SystemInfo.h"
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

std::string Kilobytes(int64_t bytes) {
    return std::to_string(RoundHalfEven(static_cast<long double>(bytes) / 1024));
}

// The supply warning: how many cells stay white, or, when the tiles just suffice, that they
// will be used up to the limit.
bool SupplyWarningAnsweredNo(const Messages& messages, int64_t cells, int64_t tiles, int32_t useLimit) {
    const int64_t white = CellsWithoutTile(cells, tiles, useLimit);
    if (white > 0) {
        return WarningAnsweredNo(
            messages, "MoreTilesAsInDatabase",
            {std::to_string(tiles), std::to_string(useLimit), std::to_string(white), std::to_string(cells)});
    }
    return WarningAnsweredNo(messages, "TilesUsedToTheLimit",
                             {std::to_string(cells), std::to_string(useLimit)});
}

// The job's steps; a stop comes out of them as Cancelled.
RenderResult RenderSteps(Session& session, const RenderRequest& request, PreviewImage* preview,
                         const Progress& progress) {
    const RenderResult declined{RenderOutcome::Declined, request.outputPath};
    if (request.useLimit < 1)
        throw PixadraError("The use limit of a tile must be at least 1, not " +
                           std::to_string(request.useLimit));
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
        Inform(session.messages, "MosaicTooLarge",
               {std::to_string(mosaicWidth), std::to_string(mosaicHeight)});
        return declined;
    }

    const int64_t need =
        SaturatedProduct({request.tileWidth, grid.Columns, 4, grid.Rows, request.tileHeight});
    const int64_t available = request.availableMemory ? request.availableMemory() : AvailableMemory();
    if (available - need <= 0 &&
        WarningAnsweredNo(session.messages, "NotEnoughMemory", {Kilobytes(available), Kilobytes(need)}))
        return declined;

    session.tiles.clear();
    for (const std::string& name : request.databaseNames) {
        StopIfCancelled(session);
        LoadDataBase(session, request.databaseFolder + name, {.clear = false}, progress);
    }

    const int64_t loaded = static_cast<int64_t>(session.tiles.size());
    const int64_t rounds = RoundHalfEven(static_cast<long double>(request.tileCount) / request.useLimit);
    if (rounds >= loaded && SupplyWarningAnsweredNo(session.messages, int64_t{cells.Columns} * cells.Rows,
                                                    loaded, request.useLimit))
        return declined;

    StopIfCancelled(session);
    AnalysePicture(session, picture, request.tileCount, request.shape, progress);
    picture = Bitmap();  // not needed any more; the mosaic needs the memory
    FindTiles(session, request.useLimit, request.shape, progress,
              request.hasSeed ? std::optional<uint64_t>(request.seed) : std::nullopt);

    std::string outputPath = request.outputPath;
    if (UpperExtension(outputPath) != ".BMP") outputPath += ".bmp";
    // The mosaic and its table are both written in full beside their targets before either
    // replaces an earlier file, so a failure leaves the earlier pair as it was. The table goes
    // into place first: a mosaic is never left beside a table that does not belong to it.
    std::unique_ptr<AtomicFileWriter> mosaicFile;
    std::unique_ptr<TBigBmp> mosaic = ComposeMosaic(
        session, targetArea, request.shape, request.databaseFolder,
        [&](const TBigBmp& composed) {
            mosaicFile = std::make_unique<AtomicFileWriter>(outputPath);
            composed.SaveToStream(*mosaicFile);
            mosaicFile->Complete();
        },
        progress);
    // The preview comes from the mosaic in memory (the same pixels as the file read back), and
    // the mosaic's memory is free again before the table is built.
    Bitmap fitted;
    const bool fits =
        preview == nullptr || FitMosaicIntoBox(*mosaic, fitted, preview->Width(), preview->Height());
    mosaic.reset();
    std::unique_ptr<AtomicFileWriter> tableFile;
    if (request.sourcesTable)
        tableFile = WriteSourcesTableBeside(session, outputPath + ".source.csv", progress);
    // The last moment a stop leaves the earlier files as they were.
    StopIfCancelled(session);
    if (tableFile) tableFile->Publish();
    mosaicFile->Publish();

    if (!fits) {
        ShowLanguageDialog(session.messages, MessageText("CanNotOpenDonePicture"), DialogKind::Error,
                           DialogButtons::Ok);
        return {RenderOutcome::Unreadable, outputPath};
    }
    if (preview != nullptr) preview->Show(fitted);
    return {RenderOutcome::Previewed, outputPath};
}

}  // namespace

RenderResult RenderMosaic(Session& session, const RenderRequest& request, PreviewImage* preview,
                          const Progress& progress) {
    try {
        return RenderSteps(session, request, preview, progress);
    } catch (const Cancelled&) {
        // The files being written went with their writers; the progress is left clean.
        progress.End();
        return {RenderOutcome::Cancelled, request.outputPath};
    }
}

}  // namespace pixadra
