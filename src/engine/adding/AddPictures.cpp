#include "engine/adding/AddPictures.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

#include "engine/adding/PictureSearch.h"
#include "engine/adding/PictureToReduce.h"
#include "engine/adding/SourceDescription.h"
#include "engine/adding/TilePipeline.h"
#include "engine/adding/TileSignature.h"
#include "engine/database/DatabaseWriter.h"
#include "engine/database/IndexFormat.h"
#include "engine/database/TileDetailFile.h"
#include "engine/session/Session.h"
#include "engine/session/SourcesCache.h"
#include "imaging/JpegEncoder.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
#include "support/Text.h"
namespace pixadra {
namespace {

constexpr int64_t kUpdateIntervalMs = 2000;
constexpr int kTileQuality = 90;
// Pictures a worker may have ready or in hand ahead of the one being stored: enough to keep
// it busy while the calling thread writes, few enough that memory stays a few pictures.
constexpr int kPicturesInFlightPerThread = 2;

void ShowPreview(const Bitmap& reduced, PreviewImage* previewImage,
                 const std::function<void()>& processEvents) {
    try {
        if (previewImage) {
            Bitmap fitted;
            if (FitIntoBox(reduced, fitted, previewImage->Width(), previewImage->Height())) {
                previewImage->Show(fitted);
            }
        }
        if (processEvents) processEvents();
    } catch (...) {
        // A preview that cannot be drawn costs nothing but the preview.
    }
}

// Reduces the picture and fills the record's signatures; false when the picture cannot be a
// tile. A picture that no tile shape can be cut from, or that no JPEG file can hold, is
// skipped like one below the minimum area: it would stop every render that picked it.
// The picture's own size is fullWidth x fullHeight (larger than the bitmap's when it was
// decoded at a reduced scale).
bool ReduceAndSign(Bitmap& bitmap, int64_t fullWidth, int64_t fullHeight, int64_t targetArea, int64_t minArea,
                   IndexRecord& record) {
    if (!ReduceToAreaOf(bitmap, fullWidth, fullHeight, targetArea, minArea)) return false;
    if (ShapeCropIsEmpty(bitmap.Width(), bitmap.Height())) return false;
    if (bitmap.Width() > kMaxJpegSide || bitmap.Height() > kMaxJpegSide) return false;
    PackedSignature* const byShape[3] = {&record.SquareSignature, &record.PortraitSignature,
                                         &record.LandscapeSignature};
    for (TileShape shape : kTileShapes) {
        Bitmap crop = bitmap;
        CropToShape(crop, shape, targetArea, minArea, false);
        *byShape[ShapeIndex(shape)] = PackedTileSignature(crop);
    }
    return true;
}

void StoreTile(SourcesCache& sources, DatabaseWriter& writer, const std::string& picturePath,
               const std::vector<uint8_t>& jpeg, IndexRecord record, const std::string& description = {}) {
    record.Source = description.empty() ? SourceDescription(sources, picturePath) : description;
    record.FileName = picturePath;
    writer.Append(jpeg, std::move(record));
}

// What became of one picture of a run.
enum class PictureOutcome { Added, TooSmall, Unreadable };

struct PictureResult {
    PictureOutcome outcome;
    bool profileIgnored = false;
};

void Count(AddingCounts& counts, const std::string& picturePath, PictureResult result) {
    if (result.profileIgnored) ++counts.profilesIgnored;
    switch (result.outcome) {
        case PictureOutcome::Added:
            ++counts.added;
            ++counts.addedByFormat[PictureFormatName(picturePath)];
            break;
        case PictureOutcome::TooSmall:
            ++counts.tooSmall;
            break;
        case PictureOutcome::Unreadable:
            ++counts.unreadable;
            break;
    }
}

// The one-by-one step of a run: the picture is made into a tile and stored at once.
PictureResult AddPictureFileTo(Session& session, DatabaseWriter& writer, const std::string& picturePath,
                               int64_t targetArea, bool preview, PreviewImage* previewImage, int64_t minArea,
                               bool quickDecode, const std::function<void()>& processEvents) {
    PictureToReduce picture;
    if (!LoadPictureToReduce(picturePath, session.pictureCeiling, targetArea, quickDecode, picture))
        return {PictureOutcome::Unreadable};
    const bool profileIgnored = picture.finishing.profileIgnored;
    Bitmap& bitmap = picture.bitmap;
    IndexRecord record;
    if (!ReduceAndSign(bitmap, picture.fullWidth, picture.fullHeight, targetArea, minArea, record))
        return {PictureOutcome::TooSmall, profileIgnored};
    if (preview) ShowPreview(bitmap, previewImage, processEvents);
    // The whole reduced picture is stored; shapes are cut again when a mosaic is composed.
    StoreTile(session.sources, writer, picturePath, EncodeJpeg(bitmap, kTileQuality), std::move(record));
    return {PictureOutcome::Added, profileIgnored};
}

// The same steps as AddPictureFileTo up to the storing, for a worker thread: nothing here
// touches the database, the sources list or the screen.
PreparedTile PrepareTileFile(const std::string& picturePath, int64_t ceiling, int64_t targetArea,
                             int64_t minArea, bool quickDecode, bool keepReduced) {
    PreparedTile tile;
    PictureToReduce picture;
    if (!LoadPictureToReduce(picturePath, ceiling, targetArea, quickDecode, picture)) {
        tile.unreadable = true;
        return tile;
    }
    tile.profileIgnored = picture.finishing.profileIgnored;
    Bitmap& bitmap = picture.bitmap;
    if (!ReduceAndSign(bitmap, picture.fullWidth, picture.fullHeight, targetArea, minArea, tile.record))
        return tile;
    tile.jpeg = EncodeJpeg(bitmap, kTileQuality);
    if (keepReduced) tile.reduced = std::move(bitmap);
    tile.accepted = true;
    return tile;
}

// The calling thread's part of a picture prepared on a worker: the preview and the storing,
// in the order and with the bytes of the one-by-one step.
PictureResult StorePrepared(SourcesCache& sources, DatabaseWriter& writer, const std::string& picturePath,
                            PreparedTile tile, bool preview, PreviewImage* previewImage,
                            const std::function<void()>& processEvents) {
    if (tile.error) std::rethrow_exception(tile.error);
    if (tile.unreadable) return {PictureOutcome::Unreadable};
    if (!tile.accepted) return {PictureOutcome::TooSmall, tile.profileIgnored};
    if (preview) ShowPreview(tile.reduced, previewImage, processEvents);
    StoreTile(sources, writer, picturePath, tile.jpeg, std::move(tile.record));
    return {PictureOutcome::Added, tile.profileIgnored};
}

int WorkerThreads(int threads) {
    if (threads > 0) return threads;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::string StoppedMessage(const std::string& cause, int64_t stored) {
    return cause + "; " + std::to_string(stored) + (stored == 1 ? " tile was" : " tiles were") +
           " stored before the error and stay in the database";
}

}  // namespace

AddingStopped::AddingStopped(const std::string& cause, int64_t stored)
    : FileError(StoppedMessage(cause, stored)), cause_(cause), stored_(stored) {}

bool AddPicture(Session& session, Bitmap& bitmap, const std::string& picturePath,
                const std::string& databasePath, int64_t targetArea, bool preview, PreviewImage* previewImage,
                int64_t minArea, const std::function<void()>& processEvents, const std::string& description) {
    IndexRecord record;
    if (!ReduceAndSign(bitmap, bitmap.Width(), bitmap.Height(), targetArea, minArea, record)) return false;
    if (preview) ShowPreview(bitmap, previewImage, processEvents);

    // The whole reduced picture is stored; shapes are cut again when a mosaic is composed.
    const std::vector<uint8_t> jpeg = EncodeJpeg(bitmap, kTileQuality);
    DatabaseWriter writer(databasePath);
    StoreTile(session.sources, writer, picturePath, jpeg, std::move(record), description);
    return true;
}

bool AddPictureFile(Session& session, const std::string& picturePath, const std::string& databasePath,
                    int64_t targetArea, bool preview, PreviewImage* previewImage, int64_t minArea,
                    const std::function<void()>& processEvents) {
    Bitmap bitmap;
    if (!LoadPicture(picturePath, bitmap, nullptr, session.pictureCeiling)) return false;
    return AddPicture(session, bitmap, picturePath, databasePath, targetArea, preview, previewImage, minArea,
                      processEvents);
}

AddingCounts AddPicturesToDatabase(Session& session, const std::string& folder,
                                   const std::string& databasePath, const AddingOptions& options,
                                   const Progress& progress) {
    AddingCounts counts;
    const bool preview = options.preview;
    PreviewImage* const previewImage = options.previewImage;
    const int64_t targetArea = options.targetArea, minArea = options.minArea;
    // The write lock first: a second run waits here, before it reads what the database holds.
    bool waited = false;
    DatabaseWriter writer(databasePath, [&] {
        if (!waited) {
            const std::string notice = FormatLanguageWord(session.messages, "GaugeMessages",
                                                          "WaitForDataBase", {FileNameOf(databasePath)});
            if (progress.Both()) progress.Begin(notice);
            if (options.waitNotice) options.waitNotice(notice);
        }
        waited = true;
        progress.ProcessEvents();
        return !session.cancel.load();
    });
    if (!writer.Locked()) {
        progress.End();
        counts.cancelled = true;  // given up while waiting: nothing was looked at
        return counts;
    }
    writer.RequireDataCoversIndex();

    if (progress.Both())
        progress.Begin(GetLanguageWord(session.messages, "GaugeMessages", "SearchForPictures"));
    std::vector<std::string> list;
    SearchPictureFiles(WithTrailingSlash(folder), list, options.recursive);
    counts.found = static_cast<int64_t>(list.size());
    // Decided under the lock: a writer that went before has stored its pictures by now, also
    // in a database that was not there when this run began.
    const bool newDatabase = !FileExists(databasePath + ".idx");
    if (options.synchronise && !newDatabase) SyncDataBase(session, databasePath, list, progress);
    counts.alreadyInDatabase = counts.found - static_cast<int64_t>(list.size());

    const auto count = static_cast<int64_t>(list.size());
    // Workers decode, reduce, sign and encode ahead; this thread stores in list order. One
    // thread is the one-by-one loop itself.
    const int workers = WorkerThreads(options.threads);
    std::optional<TilePipeline> pipeline;
    if (workers > 1 && count > 1) {
        const int64_t ceiling = session.pictureCeiling;  // the workers see no session
        pipeline.emplace(list.size(), workers, kPicturesInFlightPerThread, [&, ceiling](std::size_t i) {
            return PrepareTileFile(list[i], ceiling, targetArea, minArea, options.quickDecode, preview);
        });
    }

    const int64_t start = options.clock();
    int64_t lastUpdate = start;
    for (int64_t i = 0; i < count; ++i) {
        if (session.cancel.load()) {
            counts.cancelled = true;
            break;
        }
        const std::string& path = list[static_cast<std::size_t>(i)];
        try {
            Count(counts, path,
                  pipeline ? StorePrepared(session.sources, writer, path,
                                           pipeline->Take(static_cast<std::size_t>(i)), preview, previewImage,
                                           progress.processEvents)
                           : AddPictureFileTo(session, writer, path, targetArea, preview, previewImage,
                                              minArea, options.quickDecode, progress.processEvents));
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& e) {
            throw AddingStopped(e.what(), counts.added);
        }
        const int64_t now = options.clock();
        if (now - lastUpdate <= kUpdateIntervalMs) continue;
        lastUpdate = now;
        const long double seconds = (now - start) / 1000.0L;
        const long double speed = RoundHalfEven(i / seconds * 100) / 100.0L;
        if (progress.Both()) {
            progress.label->SetText(
                FormatLanguageWord(session.messages, "GaugeMessages", "AddPicturesToDatabase",
                                   {std::to_string(i), std::to_string(count),
                                    FormatDecimal(speed, 2, session.messages.decimalSeparator)}));
            progress.bar->SetPosition(static_cast<int>(Trunc(i / (count / 100.0L))) + 1);
        }
        progress.ProcessEvents();
    }
    // The detail matching's figures of the new tiles, while the lock keeps the index as it is; a
    // short step that the progress does not show.
    if (counts.added > 0 && !counts.cancelled) AddTileDetails(session, databasePath, newDatabase);
    progress.End();
    return counts;
}

}  // namespace pixadra
