#include "engine/database/IndexLoading.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "engine/database/IndexFormat.h"
#include "engine/session/Session.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "support/AtomicFileWriter.h"
#include "support/Dialogs.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/Rounding.h"
namespace pixadra {
namespace {

// Records are read in blocks of this many, so a large index costs few system calls.
constexpr int64_t kRecordsPerRead = 4096;

// Holds the data file's append lock while the index is replaced, so a tile appended by another
// process cannot land in the index that is being moved away. A data file that cannot be
// opened needs no guard: nothing can append to it either.
File GuardDataFile(const std::string& databasePath) {
    const std::string path = databasePath + ".dat";
    File data = File::TryOpenForReading(path);
    if (!data.IsOpen()) return data;
    bool locked = false;
    try {
        locked = data.TryLockExclusive();
    } catch (const FileError&) {
        // A lock that cannot be taken is reported like one another writer holds.
    }
    if (!locked) {
        throw FileError("\"" + path + "\" is being written by another process; the index of database \"" +
                        FileNameOf(databasePath) + "\" was not saved");
    }
    return data;
}

int Percent(int64_t done, int64_t total) {
    return static_cast<int>(Trunc(done / (total / 100.0L)));
}

void BeginWith(const Messages& messages, const Progress& progress, const std::string& key,
               const std::vector<std::string>& args) {
    if (progress.Both()) progress.Begin(FormatLanguageWord(messages, "GaugeMessages", key, args));
}

bool IsBlack(const PackedSignature& signature) {
    return std::all_of(signature.begin(), signature.end(), [](uint8_t v) { return v == 0; });
}

// Fills the tile from its record's bytes where they lie; true when one of its shapes has an
// all-black signature.
bool FillTile(TDataBaseTile& tile, const uint8_t* bytes, const LoadingOptions& options,
              const std::string& databaseName) {
    const IndexRecordView record{bytes};
    if (options.fileNames || options.namesOnly) tile.FileName = record.FileName();
    if (options.namesOnly) return false;
    std::memcpy(tile.Signatures[0].data(), record.SquareSignature(), 48);
    std::memcpy(tile.Signatures[1].data(), record.PortraitSignature(), 48);
    std::memcpy(tile.Signatures[2].data(), record.LandscapeSignature(), 48);
    // Only the low 32 bits count.
    tile.DataOffset = static_cast<int32_t>(static_cast<uint32_t>(record.DataOffset()));
    tile.DataSize = static_cast<int32_t>(static_cast<uint32_t>(record.DataSize()));
    tile.DataBaseName = databaseName;
    tile.Source = record.Source();
    tile.UseCount = 0;
    // Told from the record, which is at hand: a second pass over the tiles would read them all
    // from memory again.
    return IsBlack(tile.Signatures[0]) || IsBlack(tile.Signatures[1]) || IsBlack(tile.Signatures[2]);
}

// Earlier versions stored pictures that no tile shape can be cut from (12000 x 2 pixels): such
// a tile has an all-black signature for that shape and would stop every render that picked it.
// It is marked as used up, so matching never chooses it, yet stays where the edit page lists
// it. Only black signatures make the tile's picture worth a look; one that cannot be read is
// left to the render, which names it.
void RetireTilesWithoutCrop(const std::vector<TDataBaseTile*>& suspects, const std::string& databasePath) {
    if (suspects.empty()) return;
    try {
        const std::string dataPath = databasePath + ".dat";
        const File data = File::OpenForReading(dataPath);
        const int64_t length = data.Size();
        std::vector<uint8_t> jpeg;
        for (TDataBaseTile* tile : suspects) {
            if (tile->DataOffset < 0 || tile->DataSize <= 0 ||
                static_cast<int64_t>(tile->DataOffset) + tile->DataSize > length) {
                continue;
            }
            jpeg.resize(static_cast<std::size_t>(tile->DataSize));
            if (data.ReadAtMost(tile->DataOffset, jpeg.data(), jpeg.size()) != jpeg.size()) continue;
            try {
                int width = 0, height = 0;
                ReadJpegSize(jpeg.data(), jpeg.size(), width, height, dataPath);
                if (ShapeCropIsEmpty(width, height)) tile->UseCount = std::numeric_limits<int32_t>::max();
            } catch (const PixadraError&) {
            }
        }
    } catch (const PixadraError&) {
    }
}

bool EntryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

}  // namespace

void LoadDataBase(Session& session, const std::string& databasePath, const LoadingOptions& options,
                  const Progress& progress) {
    const File file = File::OpenForReading(databasePath + ".idx");
    const int64_t size = file.Size();
    const int64_t count = size >= kIndexHeaderSize ? (size - kIndexHeaderSize) / kIndexRecordSize : 0;
    LoadedTileList& tiles = session.tiles;
    if (options.clear) tiles.clear();
    const std::string name = FileNameOf(databasePath);
    BeginWith(session.messages, progress, "LoadDataBase", {name, std::to_string(count)});

    uint8_t header[kIndexHeaderSize] = {};
    std::size_t headerBytes = 0;
    try {
        headerBytes = file.ReadAtMost(0, header, sizeof header);
    } catch (const FileError&) {
        headerBytes = 0;  // an unreadable header counts as a foreign one
    }
    // An index shorter than its header, or without one, is damaged. (Other format numbers
    // behind the right magic load as they are.)
    if (ClassifyIndexHeader(header, headerBytes) == IndexHeaderKind::kDamaged) {
        ShowLanguageDialog(session.messages, MessageText("DamagedDataBase", {name}), DialogKind::Warning,
                           DialogButtons::Ok);
        progress.End();
        return;
    }

    const std::size_t before = tiles.size();
    tiles.reserve(before + static_cast<std::size_t>(count));
    std::vector<TDataBaseTile*> suspects;  // tiles with an all-black signature
    try {
        std::vector<uint8_t> block(static_cast<std::size_t>(std::min(count, kRecordsPerRead)) *
                                   kIndexRecordSize);
        for (int64_t first = 0; first < count; first += kRecordsPerRead) {
            const int64_t inBlock = std::min(kRecordsPerRead, count - first);
            const auto wanted = static_cast<std::size_t>(inBlock) * kIndexRecordSize;
            const int64_t at = kIndexHeaderSize + first * kIndexRecordSize;
            if (file.ReadAtMost(at, block.data(), wanted) != wanted) {
                throw FileError("\"" + databasePath + ".idx\" became shorter while it was read");
            }
            for (int64_t k = 0; k < inBlock; ++k) {
                TDataBaseTile& tile = tiles.Add();
                if (FillTile(tile, block.data() + k * kIndexRecordSize, options, name))
                    suspects.push_back(&tile);
                if (progress.Both()) progress.Update(Percent(first + k + 1, count));
            }
        }
    } catch (...) {
        tiles.Truncate(before);  // no half-loaded database
        throw;
    }
    RetireTilesWithoutCrop(suspects, databasePath);
    progress.End();
}

void SaveDataBaseIndex(const Session& session, const std::string& databasePath, const Progress& progress) {
    BeginWith(session.messages, progress, "SaveDataBaseIndex", {});
    const LoadedTileList& tiles = session.tiles;
    const std::string indexPath = databasePath + ".idx";
    const std::string backupPath = databasePath + ".idx~";
    const std::string name = FileNameOf(databasePath);

    // The whole new index is built first, then written beside the current one.
    MemorySink bytes;
    bytes.bytes.reserve(kIndexHeaderSize + tiles.size() * kIndexRecordSize);
    WriteIndexHeader(bytes);
    const auto total = static_cast<int64_t>(tiles.size());
    for (int64_t i = 0; i < total; ++i) {
        if (const TDataBaseTile* tile = tiles[static_cast<std::size_t>(i)].get()) {
            IndexRecord record;
            record.DataOffset = tile->DataOffset;
            record.DataSize = tile->DataSize;
            record.SquareSignature = tile->Signatures[0];
            record.PortraitSignature = tile->Signatures[1];
            record.LandscapeSignature = tile->Signatures[2];
            record.Source = tile->Source;
            record.FileName = tile->FileName;
            const std::vector<uint8_t> encoded = EncodeIndexRecord(record);
            bytes.Write(encoded.data(), encoded.size());
        }
        if (progress.Both()) progress.Update(Percent(i + 1, total));
    }

    const File guard = GuardDataFile(databasePath);
    AtomicFileWriter writer(indexPath);  // removes its temporary file on every error below
    writer.Write(bytes.bytes.data(), bytes.bytes.size());

    const std::string keptAsItWas = "; the index of database \"" + name + "\" was left as it was";
    if (EntryExists(backupPath) && !RemoveFile(backupPath)) {
        const std::string reason = std::strerror(errno);
        throw FileError("Cannot remove the old backup \"" + backupPath + "\": " + reason + keptAsItWas);
    }
    // A hard link keeps the current index in place while the backup is made; file systems
    // without links get a rename, undone if the new index cannot take its place.
    bool moved = false;
    if (EntryExists(indexPath) && File::TryLink(indexPath, backupPath) != 0) {
        if (const int error = File::TryRename(indexPath, backupPath); error != 0) {
            throw FileError("Cannot keep the previous index as \"" + backupPath +
                            "\": " + std::strerror(error) + keptAsItWas);
        }
        moved = true;
    }
    try {
        writer.Commit();
    } catch (...) {
        if (moved) File::TryRename(backupPath, indexPath);  // the commit's error is the one to report
        throw;
    }
    progress.End();
}

}  // namespace pixadra
