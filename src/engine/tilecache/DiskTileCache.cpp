#include "engine/tilecache/DiskTileCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <tuple>

#include "support/FileSystem.h"

namespace pixadra {
namespace {

// A pack: "PXPACK01", its entries one after the other (header and pixels), the index (each
// entry's header again and its offset), and the footer: the entry count, the index's offset,
// the index's CRC-32, four zero bytes and "PXPACK01" again.
constexpr char kEntryMagic[8] = {'P', 'X', 'T', 'I', 'L', 'E', '0', '1'};
constexpr char kPackMagic[8] = {'P', 'X', 'P', 'A', 'C', 'K', '0', '1'};
constexpr std::size_t kIndexEntryBytes = kTileEntryHeaderBytes + 8;
constexpr std::size_t kFooterBytes = 32;
constexpr int64_t kLargestTileBytes = int64_t{64} << 20;
constexpr std::size_t kWriteBufferBytes = std::size_t{1} << 20;
constexpr char kTemporaryPrefix[] = ".tmp-";
constexpr char kPackSuffix[] = ".pack";
constexpr char kOneFilePerTileSuffix[] = ".tile";  // entries of earlier versions, never served now
constexpr int64_t kAbandonedSeconds = 3600;        // an unlocked temporary this old has no writer
constexpr int64_t kRenewSeconds = 60;              // a use renews a pack's time at most this often

using Header = std::array<uint8_t, kTileEntryHeaderBytes>;

template <typename T>
uint8_t* Put(uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

template <typename T>
const uint8_t* Get(const uint8_t* in, T& value) {
    std::memcpy(&value, in, sizeof value);
    return in + sizeof value;
}

Header MakeHeader(const TileCacheKey& key, uint32_t pixelCrc) {
    Header header{};
    uint8_t* out = header.data();
    std::memcpy(out, kEntryMagic, sizeof kEntryMagic);
    out += sizeof kEntryMagic;
    out = Put(out, key.jpegBytes);
    out = Put(out, key.jpegHashHigh);
    out = Put(out, key.jpegHashLow);
    out = Put(out, key.width);
    out = Put(out, key.height);
    out = Put(out, key.shape);
    out = Put(out, key.targetArea);
    out = Put(out, key.scaling);
    out = Put(out, key.decoder);
    Put(out, pixelCrc);
    return header;
}

bool ReadHeader(const uint8_t* in, TileCacheKey& key, uint32_t& pixelCrc) {
    if (std::memcmp(in, kEntryMagic, sizeof kEntryMagic) != 0) return false;
    in += sizeof kEntryMagic;
    in = Get(in, key.jpegBytes);
    in = Get(in, key.jpegHashHigh);
    in = Get(in, key.jpegHashLow);
    in = Get(in, key.width);
    in = Get(in, key.height);
    in = Get(in, key.shape);
    in = Get(in, key.targetArea);
    in = Get(in, key.scaling);
    in = Get(in, key.decoder);
    Get(in, pixelCrc);
    return true;
}

// width x height x 3, or -1 when the key names no tile a cache should hold.
int64_t PixelBytes(const TileCacheKey& key) {
    if (key.width <= 0 || key.height <= 0) return -1;
    const int64_t bytes = int64_t{key.width} * key.height * 3;
    return bytes <= kLargestTileBytes ? bytes : -1;
}

uint32_t Crc(const uint8_t* bytes, std::size_t count) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes, static_cast<uInt>(count)));
}

// What every tile of one render shares: the size and shape, the target area and the versions.
// Packs are named after it, so a run reads only the packs of its own tile size.
std::string SettingName(const TileCacheKey& key) {
    char name[96];
    std::snprintf(name, sizeof name, "%x-%x-%x-%llx-v%x-%x", static_cast<unsigned>(key.width),
                  static_cast<unsigned>(key.height), static_cast<unsigned>(key.shape),
                  static_cast<unsigned long long>(key.targetArea), key.scaling, key.decoder);
    return name;
}

bool ReadAll(int fd, uint8_t* out, std::size_t count, off_t offset) {
    while (count > 0) {
        const ssize_t got = ::pread(fd, out, count, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        out += got;
        count -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t put = ::write(fd, bytes, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The names in the folder, or none when it cannot be read.
std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    const std::unique_ptr<DIR, int (*)(DIR*)> open(::opendir(folder.c_str()), ::closedir);
    if (!open) return names;
    while (const dirent* item = ::readdir(open.get())) names.emplace_back(item->d_name);
    return names;
}

// The writer of ".tmp-PID-N" holds a lock on it while it writes, which goes with its process. A
// temporary nobody holds belongs to a killed writer, or to one between creating it and locking
// it: its process, named in the name, is then alive, and the temporary young.
bool WriterGone(int folder, const std::string& name, int64_t ageSeconds) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    // Where locks are not supported at all, the process and the age alone tell.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    if (held) return false;
    if (ageSeconds > kAbandonedSeconds) return true;
    const std::size_t start = sizeof kTemporaryPrefix - 1, end = name.find('-', start);
    if (end == std::string::npos || end == start || end - start > 9) return false;
    pid_t pid = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        pid = pid * 10 + (name[i] - '0');
    }
    return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

struct DiskTileCache::Pack {
    explicit Pack(int descriptor) : fd(descriptor) {}
    ~Pack() { ::close(fd); }
    Pack(const Pack&) = delete;
    Pack& operator=(const Pack&) = delete;

    int fd;
    std::atomic<bool> renewed{false};
};

// The pack this run is writing: a temporary file beside its place, and what is not yet in it.
struct DiskTileCache::Writing {
    int fd = -1;
    std::string temporary;
    std::string setting;
    std::vector<uint8_t> buffer;
    int64_t written = 0;  // bytes already in the file
    std::vector<std::pair<Header, int64_t>> entries;

    int64_t Bytes() const { return written + static_cast<int64_t>(buffer.size()); }
};

DiskTileCache::DiskTileCache(const std::string& cacheFolder, int64_t boundBytes) : bound_(boundBytes) {
    if (!cacheFolder.empty()) folder_ = cacheFolder + (cacheFolder.back() == '/' ? "" : "/") + "tiles/";
}

DiskTileCache::~DiskTileCache() {
    Save();
}

std::vector<std::string> DiskTileCache::PackNames() const {
    std::vector<std::string> packs;
    for (std::string& name : NamesIn(folder_))
        if (EndsWith(name, kPackSuffix) && name[0] != '.') packs.push_back(std::move(name));
    std::sort(packs.begin(), packs.end());
    return packs;
}

void DiskTileCache::AddPack(const std::shared_ptr<Pack>& pack,
                            const std::vector<std::pair<TileCacheKey, int64_t>>& entries) {
    for (const auto& [key, offset] : entries) places_.emplace(key, Place{pack, offset});
}

// Reads the index of every whole pack of the setting; a pack that is cut, damaged or not a
// pack at all is passed over.
void DiskTileCache::LoadPacksOnce(const std::string& setting, int64_t tileBytes) {
    if (!settingsLoaded_.insert(setting).second) return;
    const std::string prefix = setting + "_";
    for (const std::string& name : NamesIn(folder_)) {
        if (name.rfind(prefix, 0) != 0 || !EndsWith(name, kPackSuffix)) continue;
        // Without waiting: a FIFO of a pack's name is passed over below like any other non-pack.
        const int fd = ::open((folder_ + name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        auto pack = std::make_shared<Pack>(fd);
        struct stat info {};
        std::array<uint8_t, kFooterBytes> footer{};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_size < static_cast<off_t>(sizeof kPackMagic + kFooterBytes) ||
            !ReadAll(fd, footer.data(), footer.size(), info.st_size - static_cast<off_t>(kFooterBytes)) ||
            std::memcmp(footer.data() + kFooterBytes - sizeof kPackMagic, kPackMagic, sizeof kPackMagic) != 0)
            continue;
        uint64_t count = 0, indexOffset = 0;
        uint32_t indexCrc = 0;
        Get(Get(Get(footer.data(), count), indexOffset), indexCrc);
        // Every entry of the setting takes the same bytes, all of them before the index: the
        // count must fill the file exactly before any of the index is read (a footer that
        // claims a huge index in a sparse file is passed over without allocating it).
        const uint64_t size = static_cast<uint64_t>(info.st_size);
        const uint64_t entryBytes = kTileEntryHeaderBytes + static_cast<uint64_t>(tileBytes);
        if (count > size / (entryBytes + kIndexEntryBytes) ||
            indexOffset != sizeof kPackMagic + count * entryBytes ||
            indexOffset + count * kIndexEntryBytes + kFooterBytes != size)
            continue;
        std::vector<uint8_t> index(count * kIndexEntryBytes);
        if (!ReadAll(fd, index.data(), index.size(), static_cast<off_t>(indexOffset)) ||
            Crc(index.data(), index.size()) != indexCrc)
            continue;
        std::vector<std::pair<TileCacheKey, int64_t>> entries;
        entries.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            const uint8_t* item = index.data() + i * kIndexEntryBytes;
            TileCacheKey key;
            uint32_t pixelCrc = 0;
            uint64_t offset = 0;
            Get(item + kTileEntryHeaderBytes, offset);
            const int64_t pixelBytes = ReadHeader(item, key, pixelCrc) ? PixelBytes(key) : -1;
            if (pixelBytes < 0 || SettingName(key) != setting || offset < sizeof kPackMagic ||
                offset + kTileEntryHeaderBytes + static_cast<uint64_t>(pixelBytes) > indexOffset)
                continue;
            entries.emplace_back(key, static_cast<int64_t>(offset));
        }
        AddPack(pack, entries);
    }
}

// The entry's pixels, or an empty bitmap when the entry is not the key's or is damaged.
Bitmap DiskTileCache::ReadEntry(const Place& place, const TileCacheKey& key) const {
    try {
        Header header{};
        TileCacheKey stored;
        uint32_t pixelCrc = 0;
        if (!ReadAll(place.pack->fd, header.data(), header.size(), place.offset) ||
            !ReadHeader(header.data(), stored, pixelCrc) || !(stored == key))
            return {};
        Bitmap tile(key.width, key.height);
        if (ReadAll(place.pack->fd, tile.Data(), tile.ByteCount(),
                    place.offset + static_cast<off_t>(kTileEntryHeaderBytes)) &&
            Crc(tile.Data(), tile.ByteCount()) == pixelCrc)
            return tile;
    } catch (const std::exception&) {
    }
    return {};
}

Bitmap DiskTileCache::Find(const TileCacheKey& key) {
    if (folder_.empty() || PixelBytes(key) < 0) return {};
    for (;;) {
        Place place;
        try {
            const std::lock_guard lock(mutex_);
            LoadPacksOnce(SettingName(key), PixelBytes(key));
            const auto found = places_.find(key);
            if (found == places_.end()) return {};
            place = found->second;
        } catch (const std::exception&) {
            return {};
        }
        Bitmap tile = ReadEntry(place, key);
        if (!tile.Empty()) {
            if (!place.pack->renewed.exchange(true)) {
                struct stat info {};
                if (::fstat(place.pack->fd, &info) == 0 && std::time(nullptr) - info.st_mtime > kRenewSeconds)
                    ::futimens(place.pack->fd, nullptr);
            }
            return tile;
        }
        // Damaged since it was written: forgotten, and the key's next place tried; without one
        // the tile is decoded and kept anew.
        const std::lock_guard lock(mutex_);
        const auto [first, last] = places_.equal_range(key);
        for (auto it = first; it != last; ++it)
            if (it->second.pack == place.pack && it->second.offset == place.offset) {
                places_.erase(it);
                break;
            }
    }
}

void DiskTileCache::FlushWritingLocked() {
    Writing& w = *writing_;
    if (w.buffer.empty()) return;
    if (!WriteAll(w.fd, w.buffer.data(), w.buffer.size())) {
        // A full disk: this run keeps nothing more, and what it wrote is not put in place.
        ::close(w.fd);
        ::unlink(w.temporary.c_str());
        writing_.reset();
        writingFailed_ = true;
        return;
    }
    w.written += static_cast<int64_t>(w.buffer.size());
    w.buffer.clear();
}

void DiskTileCache::Keep(const TileCacheKey& key, const Bitmap& tile) {
    const int64_t pixelBytes = PixelBytes(key);
    if (folder_.empty() || pixelBytes < 0 || static_cast<int64_t>(tile.ByteCount()) != pixelBytes ||
        tile.Width() != key.width)
        return;
    try {
        const std::string setting = SettingName(key);
        std::unique_lock lock(mutex_);
        if (writingFailed_) return;
        if (writing_ && writing_->setting != setting) {
            lock.unlock();
            Save();
            lock.lock();
        }
        if (!writing_) {
            auto w = std::make_unique<Writing>();
            w->temporary = folder_ + kTemporaryPrefix + std::to_string(::getpid()) + "-" +
                           std::to_string(packsWritten_++);
            w->fd = ::open(w->temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (w->fd < 0 && errno == ENOENT && CreateFolders(folder_))
                w->fd = ::open(w->temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (w->fd < 0) {
                writingFailed_ = true;
                return;
            }
            ::flock(w->fd, LOCK_EX | LOCK_NB);  // held until the pack is in place or this process ends
            w->setting = setting;
            w->buffer.reserve(kWriteBufferBytes + kTileEntryHeaderBytes +
                              static_cast<std::size_t>(pixelBytes));
            w->buffer.insert(w->buffer.end(), kPackMagic, kPackMagic + sizeof kPackMagic);
            writing_ = std::move(w);
        }
        Writing& w = *writing_;
        // A pack never outgrows the bound, which Trim would only remove again.
        if (w.Bytes() + static_cast<int64_t>(kTileEntryHeaderBytes + kIndexEntryBytes) + pixelBytes +
                static_cast<int64_t>(w.entries.size() * kIndexEntryBytes + kFooterBytes) >
            bound_)
            return;
        const Header header = MakeHeader(key, Crc(tile.Data(), tile.ByteCount()));
        w.entries.emplace_back(header, w.Bytes());
        w.buffer.insert(w.buffer.end(), header.begin(), header.end());
        w.buffer.insert(w.buffer.end(), tile.Data(), tile.Data() + tile.ByteCount());
        if (w.buffer.size() >= kWriteBufferBytes) FlushWritingLocked();
    } catch (const std::exception&) {
        // Not kept; the tile is decoded again next time.
    }
}

void DiskTileCache::Save() {
    try {
        const std::lock_guard lock(mutex_);
        if (!writing_) return;
        Writing& w = *writing_;
        std::vector<std::pair<TileCacheKey, int64_t>> entries;
        if (!w.entries.empty()) {
            const int64_t indexOffset = w.Bytes();
            const std::size_t indexStart = w.buffer.size();
            for (const auto& [header, offset] : w.entries) {
                w.buffer.insert(w.buffer.end(), header.begin(), header.end());
                uint8_t place[8];
                Put(place, static_cast<uint64_t>(offset));
                w.buffer.insert(w.buffer.end(), place, place + sizeof place);
                TileCacheKey key;
                uint32_t pixelCrc = 0;
                ReadHeader(header.data(), key, pixelCrc);
                entries.emplace_back(key, offset);
            }
            std::array<uint8_t, kFooterBytes> footer{};
            Put(Put(Put(footer.data(), static_cast<uint64_t>(w.entries.size())),
                    static_cast<uint64_t>(indexOffset)),
                Crc(w.buffer.data() + indexStart, w.buffer.size() - indexStart));
            std::memcpy(footer.data() + kFooterBytes - sizeof kPackMagic, kPackMagic, sizeof kPackMagic);
            w.buffer.insert(w.buffer.end(), footer.begin(), footer.end());
            FlushWritingLocked();
        }
        if (!writing_) return;  // the write failed and the temporary is gone
        const int fd = writing_->fd;
        const std::string temporary = writing_->temporary;
        const std::string setting = writing_->setting;
        writing_.reset();
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const std::string name =
            folder_ + setting + "_" + std::to_string(::getpid()) + "-" +
            std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()) + "-" +
            std::to_string(packsWritten_++) + kPackSuffix;
        if (entries.empty() || ::rename(temporary.c_str(), name.c_str()) != 0) {
            ::close(fd);
            ::unlink(temporary.c_str());
            return;
        }
        AddPack(std::make_shared<Pack>(fd), entries);
    } catch (const std::exception&) {
    }
}

void DiskTileCache::Trim() {
    if (folder_.empty()) return;
    Save();
    try {
        const std::unique_ptr<DIR, int (*)(DIR*)> open(::opendir(folder_.c_str()), ::closedir);
        if (!open) return;
        DIR* folder = open.get();
        std::vector<std::tuple<int64_t, int64_t, std::string>> packs;  // time, size, name
        int64_t total = 0;
        const int64_t now = std::time(nullptr);
        while (const dirent* item = ::readdir(folder)) {
            const std::string name = item->d_name;
            const bool temporary = name.rfind(kTemporaryPrefix, 0) == 0;
            const bool oneFilePerTile = EndsWith(name, kOneFilePerTileSuffix);
            if (!temporary && !oneFilePerTile && !EndsWith(name, kPackSuffix)) continue;
            struct stat info {};
            if (::fstatat(::dirfd(folder), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            if (oneFilePerTile || (temporary && WriterGone(::dirfd(folder), name, now - info.st_mtime))) {
                ::unlinkat(::dirfd(folder), item->d_name, 0);
                continue;
            }
            if (temporary) {
                // A live writer's pack to be: it takes room as much as the packs do.
                total += info.st_size;
                continue;
            }
            const int64_t time = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
            packs.emplace_back(time, info.st_size, name);
            total += info.st_size;
        }
        if (total > bound_) {
            std::sort(packs.begin(), packs.end());
            for (const auto& [time, size, name] : packs) {
                if (total <= bound_) break;
                if (::unlinkat(::dirfd(folder), name.c_str(), 0) == 0 || errno == ENOENT) total -= size;
            }
        }
    } catch (const std::exception&) {
    }
}

}  // namespace pixadra
