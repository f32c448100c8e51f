/*
 * Keeps scaled tiles as one file each under the cache folder's "tiles/" folder, where every file
 * is a fixed 64-byte header followed by the raw pixels. Keep writes a private temporary, then
 * renames it over the entry. Find serves a file only when its length, its rebuilt header and its
 * pixel CRC all agree. Trim removes old temporaries and the least recently modified entries until
 * the bound is met. The only state an object holds is the folder, the bound and a counter that
 * makes temporary names unique.
 */
#include "engine/mosaic/DiskTileCache.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <tuple>
#include <vector>

#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr char kMagic[8] = {'P', 'X', 'T', 'I', 'L', 'E', '0', '1'};
// Keys whose pixels would pass 64 MiB are neither read nor written.
constexpr int64_t kLargestTileBytes = int64_t{64} << 20;
constexpr char kTemporaryPrefix[] = ".tmp-";
constexpr char kEntrySuffix[] = ".tile";
constexpr int64_t kAbandonedSeconds = 3600;  // a temporary this old belongs to a killed writer
constexpr int64_t kRenewSeconds = 60;        // a use renews an entry's time at most this often

template <typename T>
uint8_t* Put(uint8_t* out, T value) {
    std::memcpy(out, &value, sizeof value);
    return out + sizeof value;
}

// The array starts zeroed, so any bytes after the last field are zero both when writing and when
// comparing in Find.
std::array<uint8_t, kTileEntryHeaderBytes> Header(const TileCacheKey& key, uint32_t pixelCrc) {
    std::array<uint8_t, kTileEntryHeaderBytes> header{};
    uint8_t* out = header.data();
    std::memcpy(out, kMagic, sizeof kMagic);
    out += sizeof kMagic;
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

// width x height x 3, or -1 when the key names no tile a cache should hold.
int64_t PixelBytes(const TileCacheKey& key) {
    // For example, a 28 x 21 tile gives 1764 bytes, and a zero or negative side gives -1.
    if (key.width <= 0 || key.height <= 0) return -1;
    const int64_t bytes = int64_t{key.width} * key.height * 3;
    return bytes <= kLargestTileBytes ? bytes : -1;
}

uint32_t PixelCrc(const uint8_t* pixels, std::size_t count) {
    return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), pixels, static_cast<uInt>(count)));
}

// pread reads at an explicit offset without moving the file position. A result of 0 means the file
// ended early, which counts as failure. EINTR only retries.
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

// Loops because write may put fewer bytes than asked. A signal interruption is retried, and any
// other error or zero fails.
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

}  // namespace

DiskTileCache::DiskTileCache(const std::string& cacheFolder, int64_t boundBytes) : bound_(boundBytes) {
    // A trailing "/" is added only when missing, so "cache" and "cache/" both give "cache/tiles/".
    if (!cacheFolder.empty()) folder_ = cacheFolder + (cacheFolder.back() == '/' ? "" : "/") + "tiles/";
}

std::string DiskTileCache::EntryPath(const TileCacheKey& key) const {
    return folder_ + TileCacheKeyName(key) + kEntrySuffix;
}

Bitmap DiskTileCache::Find(const TileCacheKey& key) {
    const int64_t pixelBytes = PixelBytes(key);
    // With no folder or an impossible key, nothing is opened and an empty bitmap means a miss.
    if (folder_.empty() || pixelBytes < 0) return {};
    const int fd = ::open(EntryPath(key).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    Bitmap tile;
    try {
        struct stat info {};
        std::array<uint8_t, kTileEntryHeaderBytes> header{};
        // The length check comes first: a 28 x 21 entry must be exactly 64 + 1764 = 1828 bytes, so
        // a truncated or padded file is refused before anything is read.
        if (::fstat(fd, &info) == 0 &&
            info.st_size == static_cast<off_t>(kTileEntryHeaderBytes + pixelBytes) &&
            ReadAll(fd, header.data(), header.size(), 0)) {
            uint32_t pixelCrc = 0;
            std::memcpy(&pixelCrc, header.data() + kTileEntryHeaderBytes - sizeof pixelCrc, sizeof pixelCrc);
            // The header is rebuilt from the key and the stored CRC and compared byte for byte, so
            // a different key, magic or layout fails here.
            if (header == Header(key, pixelCrc)) {
                tile = Bitmap(key.width, key.height);
                if (!ReadAll(fd, tile.Data(), tile.ByteCount(), kTileEntryHeaderBytes) ||
                    PixelCrc(tile.Data(), tile.ByteCount()) != pixelCrc)
                    tile = Bitmap();
            }
            // Setting the times to now marks the entry as recently used for Trim. Doing it only
            // after 60 seconds saves a metadata write on every hit.
            if (!tile.Empty() && std::time(nullptr) - info.st_mtime > kRenewSeconds) ::futimens(fd, nullptr);
        }
    } catch (const std::exception&) {
        // A failed allocation of the bitmap also ends as a miss, never as an exception.
        tile = Bitmap();
    }
    ::close(fd);
    return tile;
}

void DiskTileCache::Keep(const TileCacheKey& key, const Bitmap& tile) {
    const int64_t pixelBytes = PixelBytes(key);
    // A tile whose size does not agree with its key is dropped, because Find would rebuild the
    // wrong header or length for it.
    if (folder_.empty() || pixelBytes < 0 || static_cast<int64_t>(tile.ByteCount()) != pixelBytes ||
        tile.Width() != key.width)
        return;
    try {
        const std::string temporary =
            folder_ + kTemporaryPrefix + std::to_string(::getpid()) + "-" + std::to_string(written_++);
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // ENOENT means the folder does not exist yet. It is created and the open is tried once
        // more.
        if (fd < 0 && errno == ENOENT && CreateFolders(folder_))
            fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return;
        const auto header = Header(key, PixelCrc(tile.Data(), tile.ByteCount()));
        const bool written =
            WriteAll(fd, header.data(), header.size()) && WriteAll(fd, tile.Data(), tile.ByteCount());
        // rename replaces any existing entry in one step. On any failure the temporary is removed,
        // so no partial file is left behind.
        if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), EntryPath(key).c_str()) != 0)
            ::unlink(temporary.c_str());
    } catch (const std::exception&) {
        // Not kept; the tile is decoded again next time.
    }
}

void DiskTileCache::Trim() {
    if (folder_.empty()) return;
    try {
        const std::unique_ptr<DIR, int (*)(DIR*)> open(::opendir(folder_.c_str()), ::closedir);
        if (!open) return;
        DIR* folder = open.get();
        std::vector<std::tuple<int64_t, int64_t, std::string>> entries;  // time, size, name
        int64_t total = 0;
        const int64_t now = std::time(nullptr);
        while (const dirent* item = ::readdir(folder)) {
            const std::string name = item->d_name;
            const bool temporary = name.rfind(kTemporaryPrefix, 0) == 0;
            if (!temporary && !EndsWith(name, kEntrySuffix)) continue;
            struct stat info {};
            // Symbolic links and anything that is not a regular file are neither counted nor
            // removed.
            if (::fstatat(::dirfd(folder), item->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISREG(info.st_mode))
                continue;
            if (temporary) {
                if (now - info.st_mtime > kAbandonedSeconds) ::unlinkat(::dirfd(folder), item->d_name, 0);
                continue;
            }
            // Nanoseconds, so entries touched within the same second still sort in order.
            const int64_t time = int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
            entries.emplace_back(time, info.st_size, name);
            total += info.st_size;
        }
        if (total > bound_) {
            // Tuples sort by time first, so the oldest entries come first. Size and then name only
            // break ties.
            std::sort(entries.begin(), entries.end());
            for (const auto& [time, size, name] : entries) {
                if (total <= bound_) break;
                // ENOENT means another run removed the entry already, so its size still leaves the
                // total.
                if (::unlinkat(::dirfd(folder), name.c_str(), 0) == 0 || errno == ENOENT) total -= size;
            }
        }
    } catch (const std::exception&) {
    }
}

}  // namespace pixadra
