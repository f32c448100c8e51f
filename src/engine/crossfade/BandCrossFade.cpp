/*
 * Cross-fades a mosaic with its source picture in bands of 64 rows, so that only the cropped
 * picture and two band bitmaps are held at once. Fade checks the request, loads the picture and
 * crops it to the tile grid, then streams the mosaic through FadeRows into the consumers that
 * MakeConsumers builds. CrossFadeMosaicFile supplies file writers, which are published only after
 * success, and CrossFadePreview supplies a box-fitting stream. For a JPEG mosaic, a lossless copy
 * is tried first. The JPEG itself is read only when the copy is absent, unreadable, of another
 * size, or fails part way.
 */
#include "engine/crossfade/BandCrossFade.h"

#include <functional>
#include <memory>
#include <vector>

#include "engine/crossfade/CrossFade.h"
#include "engine/crossfade/LosslessCopy.h"
#include "engine/matching/TileGrid.h"
#include "imaging/Blend.h"
#include "imaging/MosaicFiles.h"
#include "imaging/MosaicFormat.h"
#include "imaging/MosaicReader.h"
#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// Rows per band: this bounds each of the two band bitmaps at the mosaic's width times 64 pixels.
constexpr int kBandRows = 64;

enum class Outcome { Done, SourceFailed };

// What the faded rows go to, made once the mosaic's size and resolution are known.
using MakeConsumers = std::function<std::vector<RowConsumer*>(int width, int height, PictureResolution)>;

// The mosaic's rows from `reader`, mixed with the picture's, handed to the consumers band by
// band. A failure to read the mosaic is SourceFailed (with its reason in `why`); whatever the
// consumers throw passes.
Outcome FadeRows(PictureRowReader& reader, const Bitmap& original, int blendPercent,
                 const std::vector<RowConsumer*>& consumers, const std::function<void()>& stopIfCancelled,
                 std::string& why) {
    const int width = reader.Width(), height = reader.Height();
    Bitmap::CheckSize(width, kBandRows);
    // The resampler yields the cropped picture scaled to the mosaic's size, row by row, in step
    // with the mosaic reader.
    BoxRowResampler resampler(original, width, height);
    const BlendTable table(static_cast<long double>(blendPercent) / 100);
    Bitmap mosaic(width, kBandRows), picture(width, kBandRows);
    for (int y = 0; y < height; y += kBandRows) {
        // The last band may be shorter; for example, a height of 150 gives bands of 64, 64 and 22
        // rows.
        const int count = std::min(kBandRows, height - y);
        stopIfCancelled();
        try {
            // Only a failure to read is caught here, so that the caller can fall back or report
            // the mosaic as unreadable. Errors from the resampler, the mixer or the consumers
            // propagate.
            reader.ReadRows(mosaic.Data(), mosaic.Stride(), count);
        } catch (const std::exception& error) {
            why = error.what();
            return Outcome::SourceFailed;
        }
        resampler.NextRows(picture.Data(), picture.Stride(), count);
        // The mix is written back into the mosaic band in place and covers whole rows of the band,
        // so no third band buffer is needed.
        table.Mix(mosaic.Data(), picture.Data(), mosaic.Data(),
                  mosaic.Stride() * static_cast<std::size_t>(count));
        for (RowConsumer* consumer : consumers) consumer->AddRows(mosaic.Data(), mosaic.Stride(), count);
    }
    return Outcome::Done;
}

using Kind = CrossFadeFailure::Kind;

// The kind is recorded only when the caller asked for a report; the function always returns false
// so that callers can return its result directly.
bool Fail(CrossFadeFailure* failure, Kind kind) {
    if (failure) failure->kind = kind;
    return false;
}

// A mosaic that does not read: said as a picture that does not load.
bool MosaicUnreadable(CrossFadeFailure* failure, const std::string& path, const std::string& why) {
    if (failure) {
        failure->picture = {};
        // A file that exists but would not open is reported as damaged, and an absent one as
        // missing.
        failure->picture.kind =
            FileExists(path) ? PictureLoadFailureKind::Damaged : PictureLoadFailureKind::Missing;
        failure->picture.path = path;
        failure->picture.message = why;
    }
    return Fail(failure, Kind::PictureLoad);
}

// Fades the mosaic, from its lossless copy first when it has one and the copy reads; the
// consumers are made anew for each try, so a copy that fails half-way leaves nothing behind.
// Refuses as CrossFadeTheBitmaps does, before a row is read.
bool Fade(const CrossFadeRequest& request, const MakeConsumers& makeConsumers, CrossFadeFailure* failure) {
    if (failure) {
        *failure = {};
        failure->mosaicPath = request.mosaicPath;
        failure->inputPath = request.inputPath;
    }
    const std::function<void()> stopIfCancelled = [&request] {
        if (request.betweenSteps) request.betweenSteps();
        // Cancellation is a thrown Cancelled rather than a return value, so it leaves through
        // FadeRows and the consumers without anything being published.
        if (request.cancel != nullptr && request.cancel->load()) throw Cancelled();
    };
    // This refusal, and the missing-file check below, come before any byte of either file is read.
    if (SameFile(request.mosaicPath, request.inputPath)) return Fail(failure, Kind::MosaicIsPicture);
    if (!FileExists(request.mosaicPath)) {
        return MosaicUnreadable(failure, request.mosaicPath, "Cannot open \"" + request.mosaicPath + "\"");
    }
    std::unique_ptr<PictureRowReader> mosaic;
    try {
        mosaic = OpenMosaicFileReader(request.mosaicPath, request.ceiling);
    } catch (const std::exception& error) {
        return MosaicUnreadable(failure, request.mosaicPath, error.what());
    }
    // A null reader without an exception means the file is not a mosaic that the writers make.
    if (!mosaic) return Fail(failure, Kind::NotAMosaic);
    const PictureResolution resolution = mosaic->Resolution();
    const int width = mosaic->Width(), height = mosaic->Height();

    stopIfCancelled();
    Bitmap original;
    if (!LoadPicture(request.inputPath, original, failure ? &failure->picture : nullptr, request.ceiling))
        return Fail(failure, Kind::PictureLoad);
    const GridSize grid = CalcTileGrid(original.Width(), original.Height(), request.tileCount, request.shape);
    // This check comes before IsMosaicOfGrid and the crop, which divide by the column and row
    // counts.
    if (grid.Columns <= 0 || grid.Rows <= 0) return Fail(failure, Kind::Failed);
    if (!IsMosaicOfGrid(width, height, grid, request.shape)) {
        if (failure) {
            failure->mosaicWidth = width;
            failure->mosaicHeight = height;
            failure->tileCount = request.tileCount;
            failure->columns = grid.Columns;
            failure->rows = grid.Rows;
        }
        return Fail(failure, Kind::GridMismatch);
    }
    // Integer division drops the remainder; for example, a width of 1000 over 30 columns crops to
    // 990.
    const int cropWidth = original.Width() / grid.Columns * grid.Columns;
    const int cropHeight = original.Height() / grid.Rows * grid.Rows;
    if (cropWidth != original.Width() || cropHeight != original.Height())
        original = CropBitmap(original, 0, 0, cropWidth, cropHeight);
    stopIfCancelled();

    if (MosaicFormatOfName(request.mosaicPath) == MosaicFormat::Jpeg) {
        const std::string copyPath = FindLosslessCopy(request.losslessCopyFolder, request.mosaicPath);
        std::unique_ptr<PictureRowReader> copy;
        try {
            if (!copyPath.empty()) copy = OpenMosaicFileReader(copyPath, request.ceiling);
        } catch (const std::exception&) {
            copy.reset();  // a damaged copy is no copy
        }
        std::string why;
        // The copy is used only if its size matches the mosaic's. The consumers are made for this
        // try as an argument, and if the copy fails part way they are made again for the mosaic
        // below, which discards the partial output.
        if (copy && copy->Width() == width && copy->Height() == height &&
            FadeRows(*copy, original, request.blendPercent, makeConsumers(width, height, resolution),
                     stopIfCancelled, why) == Outcome::Done)
            return true;
    }
    std::string why;
    // The mosaic itself is read when it is not a JPEG by name, or when no usable copy was found,
    // or when the copy failed.
    if (FadeRows(*mosaic, original, request.blendPercent, makeConsumers(width, height, resolution),
                 stopIfCancelled, why) == Outcome::SourceFailed)
        return MosaicUnreadable(failure, request.mosaicPath, why);
    return true;
}

}  // namespace

bool CrossFadeMosaicFile(const CrossFadeRequest& request, CrossFadeFailure* failure) {
    const std::string& path = request.mosaicPath;
    // The format is taken from the name the output will have, MosaicOutputName of the path, rather
    // than from the path as given.
    const MosaicFormat format = MosaicFormatOf(MosaicOutputName(path));
    std::unique_ptr<PictureWriter> writer;
    std::unique_ptr<LosslessCopyWriter> lossless;
    const MakeConsumers make = [&](int width, int height, PictureResolution resolution) {
        writer.reset();  // an earlier try's temporary goes first
        lossless.reset();
        const MosaicWriterOptions options{.dpi = resolution.dpi,
                                          .quality = request.quality,
                                          .bmpPixelsPerMetre = resolution.pixelsPerMetre};
        writer = OpenMosaicFile(format, path, width, height, options);
        std::vector<RowConsumer*> consumers = {writer.get()};
        // A lossless copy is written alongside only for a JPEG, and only when a copy folder is
        // given.
        if (format == MosaicFormat::Jpeg && !request.losslessCopyFolder.empty()) {
            lossless = std::make_unique<LosslessCopyWriter>(request.losslessCopyFolder, path, width, height);
            consumers.push_back(lossless.get());
        }
        return consumers;
    };
    if (!Fade(request, make, failure)) return false;
    // Every path on which Fade returns true has called make, so the writer exists here. It is
    // published only after all bands were written; on false or an exception it is never published.
    writer->Publish();
    // The lossless copy is published after the mosaic.
    if (lossless) lossless->Publish();
    return true;
}

bool CrossFadePreview(const CrossFadeRequest& request, int boxWidth, int boxHeight, Bitmap& fitted,
                      CrossFadeFailure* failure) {
    try {
        std::unique_ptr<BoxFitStream> fitting;
        const MakeConsumers make = [&](int width, int height, PictureResolution) {
            fitting = std::make_unique<BoxFitStream>(width, height, boxWidth, boxHeight);
            return std::vector<RowConsumer*>{fitting.get()};
        };
        // Fade returns true only after make has run, so fitting is set when Fitted is called.
        return Fade(request, make, failure) && fitting->Fitted(fitted);
    } catch (const Cancelled&) {
        throw;
    } catch (...) {
        return Fail(failure, Kind::Failed);
    }
}

}  // namespace pixadra
