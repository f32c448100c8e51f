#include "engine/database/TileDetailFile.h"

#include <xxhash.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <vector>

#include "engine/database/DataFile.h"
#include "engine/database/IndexLoading.h"
#include "engine/database/TileDetail.h"
#include "engine/session/Session.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/TileShape.h"
#include "support/AtomicFileWriter.h"
#include "support/ByteOrder.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"
#include "support/Language.h"
#include "support/PathNames.h"
#include "support/WorkerTeam.h"

namespace pixadra {
namespace {

// The file: the magic, the format number, the reference area the details were measured at and
// the number of entries (4 bytes each), the entries, and an XXH64 of everything before it.
constexpr char kMagic[8] = {'P', 'X', 'D', 'E', 'T', 'A', 'I', 'L'};
constexpr uint32_t kFormat = 1;
constexpr std::size_t kHeaderSize = 20;
// An entry: the picture's offset and size in the data file, a hash of the tile's three
// signatures, and its detail for each shape (IEEE floats): 24 bytes.
constexpr std::size_t kEntrySize = 24;
constexpr std::size_t kTrailerSize = 8;

// Tiles computed between two looks at the cancel flag and the bar.
constexpr std::size_t kTilesPerRound = 64;

struct Entry {
    int32_t offset = 0;
    int32_t size = 0;
    uint32_t check = 0;
    std::array<float, 3> detail{};

    auto Key() const { return std::tie(offset, size, check); }
};

uint32_t SignatureCheck(const TDataBaseTile& tile) {
    return XXH32(tile.Signatures.data(), sizeof tile.Signatures, 0);
}

Entry KeyOf(const TDataBaseTile& tile) {
    return {tile.DataOffset, tile.DataSize, SignatureCheck(tile), {}};
}

float GetFloat(const uint8_t* p) {
    const uint32_t bits = GetLE32(p);
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void PutFloat(uint8_t* p, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    PutLE32(p, bits);
}

// The entries of the file, sorted by key; none when it is missing, damaged or of another format.
std::vector<Entry> ReadEntries(const std::string& path) {
    std::vector<uint8_t> bytes;
    try {
        const File file = File::TryOpenForReading(path);
        if (!file.IsOpen()) return {};
        const int64_t size = file.Size();
        if (size < static_cast<int64_t>(kHeaderSize + kTrailerSize)) return {};
        bytes.resize(static_cast<std::size_t>(size));
        if (file.ReadAtMost(0, bytes.data(), bytes.size()) != bytes.size()) return {};
    } catch (const PixadraError&) {
        return {};
    }
    const std::size_t body = bytes.size() - kTrailerSize;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || GetLE32(bytes.data() + 8) != kFormat ||
        GetLE32(bytes.data() + 12) != kDetailReferenceArea ||
        XXH64(bytes.data(), body, 0) != GetLE64(bytes.data() + body))
        return {};
    const std::size_t count = GetLE32(bytes.data() + 16);
    if (count != (body - kHeaderSize) / kEntrySize || (body - kHeaderSize) % kEntrySize != 0) return {};
    std::vector<Entry> entries(count);
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = bytes.data() + kHeaderSize + i * kEntrySize;
        Entry& entry = entries[i];
        entry.offset = static_cast<int32_t>(GetLE32(p));
        entry.size = static_cast<int32_t>(GetLE32(p + 4));
        entry.check = GetLE32(p + 8);
        for (std::size_t s = 0; s < 3; ++s) entry.detail[s] = GetFloat(p + 12 + 4 * s);
    }
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.Key() < b.Key(); });
    return entries;
}

void WriteEntries(const std::string& path, const std::vector<Entry>& entries) {
    std::vector<uint8_t> bytes(kHeaderSize + entries.size() * kEntrySize + kTrailerSize);
    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    PutLE32(bytes.data() + 8, kFormat);
    PutLE32(bytes.data() + 12, static_cast<uint32_t>(kDetailReferenceArea));
    PutLE32(bytes.data() + 16, static_cast<uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        uint8_t* p = bytes.data() + kHeaderSize + i * kEntrySize;
        PutLE32(p, static_cast<uint32_t>(entries[i].offset));
        PutLE32(p + 4, static_cast<uint32_t>(entries[i].size));
        PutLE32(p + 8, entries[i].check);
        for (std::size_t s = 0; s < 3; ++s) PutFloat(p + 12 + 4 * s, entries[i].detail[s]);
    }
    const std::size_t body = bytes.size() - kTrailerSize;
    PutLE64(bytes.data() + body, XXH64(bytes.data(), body, 0));
    WriteWholeFileAtomically(path, bytes.data(), bytes.size());
}

// The detail of each shape of a stored tile, measured as the mosaic shows it at the reference
// size; 0 for a tile whose picture cannot be read, decoded or cut.
std::array<float, 3> DetailOfStoredTile(const std::string& databasePath, const TDataBaseTile& tile,
                                        int64_t ceiling) {
    std::array<float, 3> detail{};
    try {
        const std::vector<uint8_t> jpeg = ReadTileJpeg(databasePath, tile.DataOffset, tile.DataSize);
        const Bitmap picture = DecodeJpeg(jpeg.data(), jpeg.size(), databasePath + ".dat", ceiling);
        for (TileShape shape : kTileShapes) {
            Bitmap cut = picture;
            if (CropToShape(cut, shape, kDetailReferenceArea, 0, true))
                detail[ShapeIndex(shape)] = TileDetail(cut);
        }
    } catch (const PixadraError&) {
        // A damaged tile is the composition's to report, should it be chosen.
    }
    return detail;
}

}  // namespace

std::string TileDetailPath(const std::string& databasePath) {
    return databasePath + ".detail";
}

void LoadTileDetails(Session& session, const std::string& databasePath, std::size_t first,
                     const Progress& progress) {
    LoadedTileList& tiles = session.tiles;
    const std::string path = TileDetailPath(databasePath);
    const std::vector<Entry> stored = ReadEntries(path);
    auto byKey = [](const Entry& a, const Entry& b) { return a.Key() < b.Key(); };
    std::vector<TDataBaseTile*> missing;
    bool unused = false;  // entries of tiles that are no more
    std::size_t found = 0;
    for (std::size_t i = first; i < tiles.size(); ++i) {
        TDataBaseTile* tile = tiles[i].get();
        if (tile == nullptr) continue;
        const Entry key = KeyOf(*tile);
        const auto at = std::lower_bound(stored.begin(), stored.end(), key, byKey);
        if (at != stored.end() && at->Key() == key.Key()) {
            tile->Detail = at->detail;
            ++found;
        } else {
            missing.push_back(tile);
        }
    }
    unused = found < stored.size();
    if (missing.empty() && !unused) return;

    if (!missing.empty()) {
        if (progress.label != nullptr) {
            progress.Begin(FormatLanguageWord(session.messages, "GaugeMessages", "ComputeTileDetails",
                                              {FileNameOf(databasePath), std::to_string(missing.size())}));
        }
        WorkerTeam team(WorkerTeam::DefaultParts());
        const int64_t ceiling = session.pictureCeiling;
        for (std::size_t done = 0; done < missing.size();) {
            StopIfCancelled(session);
            const std::size_t end =
                std::min(missing.size(), done + kTilesPerRound * static_cast<std::size_t>(team.Parts()));
            team.RunEach(static_cast<int>(end - done), [&](int k) {
                TDataBaseTile& tile = *missing[done + static_cast<std::size_t>(k)];
                tile.Detail = DetailOfStoredTile(databasePath, tile, ceiling);
            });
            done = end;
            progress.Update(static_cast<int>(done * 100 / missing.size()));
        }
        progress.End();
    }

    std::vector<Entry> entries;
    entries.reserve(tiles.size() - first);
    for (std::size_t i = first; i < tiles.size(); ++i) {
        if (const TDataBaseTile* tile = tiles[i].get()) {
            Entry entry = KeyOf(*tile);
            entry.detail = tile->Detail;
            entries.push_back(entry);
        }
    }
    try {
        WriteEntries(path, entries);
    } catch (const PixadraError&) {
        // Only a copy: the details found are used all the same, and computed again next time.
    }
}

void AddTileDetails(const Session& session, const std::string& databasePath, bool wasNew,
                    const Progress& progress) {
    if (!wasNew && !FileExists(TileDetailPath(databasePath))) return;
    Session local;
    local.messages = session.messages;
    local.pictureCeiling = session.pictureCeiling;
    LoadDataBase(local, databasePath, {.fileNames = false});
    LoadTileDetails(local, databasePath, 0, progress);
}

}  // namespace pixadra
