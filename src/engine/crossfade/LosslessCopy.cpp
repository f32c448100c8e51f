#include "engine/crossfade/LosslessCopy.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "imaging/PngRowWriter.h"
#include "support/Errors.h"
#include "support/File.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

constexpr char kPrefix[] = "mosaic-";
constexpr int kCompressionLevel = 1;  // a copy is read soon and thrown away; speed wins

std::string CopyFolder(const std::string& cacheFolder) {
    return cacheFolder + (cacheFolder.empty() || cacheFolder.back() == '/' ? "" : "/") + "lossless/";
}

// "mosaic-SIZE-CRC32-ADLER32.png" of the file's bytes; empty when it cannot be read.
std::string CopyName(const std::string& mosaicPath) {
    try {
        const File file = File::OpenForReading(mosaicPath);
        std::vector<uint8_t> buffer(std::size_t{1} << 20);
        uLong crc = crc32(0, nullptr, 0), adler = adler32(0, nullptr, 0);
        int64_t offset = 0;
        for (;;) {
            const std::size_t got = file.ReadAtMost(offset, buffer.data(), buffer.size());
            if (got == 0) break;
            crc = crc32(crc, buffer.data(), static_cast<uInt>(got));
            adler = adler32(adler, buffer.data(), static_cast<uInt>(got));
            offset += static_cast<int64_t>(got);
        }
        char name[96];
        std::snprintf(name, sizeof name, "%s%lld-%08lx-%08lx.png", kPrefix, static_cast<long long>(offset),
                      static_cast<unsigned long>(crc), static_cast<unsigned long>(adler));
        return name;
    } catch (const std::exception&) {
        return {};
    }
}

int64_t ModifiedNanoseconds(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return 0;
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

// Copies beyond the newest few go (by the time they were put in place).
void RemoveOlderCopies(const std::string& folder) {
    std::vector<std::pair<int64_t, std::string>> copies;
    for (const std::string& name : ListFolder(folder).files)
        if (name.rfind(kPrefix, 0) == 0 && name.size() > 4 && name.substr(name.size() - 4) == ".png")
            copies.emplace_back(ModifiedNanoseconds(folder + name), name);
    std::sort(copies.begin(), copies.end(), std::greater<>());
    for (std::size_t i = kLosslessCopiesKept; i < copies.size(); ++i) RemoveFile(folder + copies[i].second);
}

}  // namespace

LosslessCopyWriter::LosslessCopyWriter(const std::string& cacheFolder, const std::string& mosaicPath,
                                       int64_t width, int64_t height)
    : folder_(CopyFolder(cacheFolder)), mosaicPath_(mosaicPath) {
    try {
        if (cacheFolder.empty() || width > INT32_MAX || height > INT32_MAX || !CreateFolders(folder_)) return;
        png_ = std::make_unique<PngRowWriter>(folder_ + "pending.png", static_cast<int32_t>(width),
                                              static_cast<int32_t>(height), 0, kCompressionLevel);
    } catch (const std::exception&) {
        png_.reset();
    }
}

LosslessCopyWriter::~LosslessCopyWriter() = default;

void LosslessCopyWriter::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    if (!png_) return;
    try {
        png_->AddRows(rows, stride, count);
    } catch (const std::exception&) {
        png_.reset();  // its temporary goes with it
    }
}

void LosslessCopyWriter::Publish() {
    if (!png_) return;
    try {
        const std::string name = CopyName(mosaicPath_);
        if (!name.empty()) {
            png_->PublishAs(folder_ + name);
            made_ = true;
            RemoveOlderCopies(folder_);
        }
    } catch (const std::exception&) {
    }
    png_.reset();
}

std::string FindLosslessCopy(const std::string& cacheFolder, const std::string& mosaicPath) {
    if (cacheFolder.empty()) return {};
    const std::string name = CopyName(mosaicPath);
    if (name.empty()) return {};
    const std::string path = CopyFolder(cacheFolder) + name;
    return FileExists(path) ? path : std::string();
}

}  // namespace pixadra
