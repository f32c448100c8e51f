#include "imaging/deepzoom/DeepZoomStaging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "support/Errors.h"
#include "support/File.h"
#include "support/HiddenTemporary.h"
#include "support/PathNames.h"
#include "support/Text.h"

namespace pixadra {
namespace {

constexpr const char* kStagingMarker = ".tmp-";
constexpr const char* kAsideMarker = ".old-";
constexpr const char* kExtension = ".dzi";

// NAME of "NAME.dzi" (any case), or empty for any other file name.
std::string MosaicName(const std::string& descriptionName) {
    const std::size_t length = std::strlen(kExtension);
    if (descriptionName.size() <= length) return {};
    const std::string extension = descriptionName.substr(descriptionName.size() - length);
    if (!EqualsIgnoreCase(extension, kExtension)) return {};
    return descriptionName.substr(0, descriptionName.size() - length);
}

// The parts in the order they move into place: tiles, description, page. They move aside in
// the reverse order.
std::vector<std::string> Parts(const std::string& descriptionName) {
    const std::string name = MosaicName(descriptionName);
    return {name + "_files", descriptionName, name + ".html"};
}

std::string OpenableFolder(const std::string& folder) {
    return folder.empty() ? "./" : folder;
}

// Anything of that name, a dangling link too.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string AsideOf(const std::string& stagingPath) {
    const std::size_t at = stagingPath.rfind(kStagingMarker);
    return stagingPath.substr(0, at) + kAsideMarker + stagingPath.substr(at + std::strlen(kStagingMarker));
}

void Move(const std::string& from, const std::string& to) {
    const int error = File::TryRename(from, to);
    if (error != 0) {
        throw SystemFileError("Cannot move \"" + from + "\" to \"" + to + "\": " + std::strerror(error),
                              error);
    }
}

bool RemoveTree(const std::string& path) noexcept {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error;
}

// Opens a folder (not a link to one) and takes its lock when nobody holds it: -1 otherwise.
int LockFolder(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Puts the old parts back: the new parts that are in place go back into the staging folder (the
// page first), then the old parts leave the aside folder (the tiles first), which goes. Valid
// only before the commit point, when every old part is either in place or aside.
void RollBack(const std::string& folder, const std::string& staging, const std::string& aside,
              const std::vector<std::string>& parts) {
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!Exists(staging + *part)) Move(folder + *part, staging + *part);
    }
    for (const std::string& part : parts) {
        if (Exists(aside + part)) Move(aside + part, folder + part);
    }
    ::rmdir(aside.c_str());
}

// The leftovers of one writer that is gone, its staging folder locked by us.
void Recover(const std::string& folder, const std::string& stagingName, const std::string& descriptionName) {
    const std::string staging = folder + stagingName + "/";
    const std::string aside = AsideOf(folder + stagingName) + "/";
    if (Exists(aside)) {
        const std::vector<std::string> parts = Parts(descriptionName);
        bool anyNewLeft = false;
        for (const std::string& part : parts) anyNewLeft = anyNewLeft || Exists(staging + part);
        if (anyNewLeft) {
            try {
                RollBack(folder, staging, aside, parts);
            } catch (const FileError&) {
                return;  // the old parts stay where they are, for another try
            }
        } else if (!RemoveTree(aside)) {
            return;  // published: only the old parts were left to remove
        }
    }
    RemoveTree(staging);
}

}  // namespace

void RecoverZoomableMosaics(const std::string& folder) {
    DIR* dir = ::opendir(OpenableFolder(folder).c_str());
    if (dir == nullptr) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = HiddenTemporaryOwner(name, kStagingMarker);
        if (owner <= 0 || owner == ::getpid() ||
            MosaicName(HiddenTemporaryTarget(name, kStagingMarker)).empty() || !ProcessIsGone(owner))
            continue;
        stale.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : stale) {
        // A live writer elsewhere (another machine on a shared folder) holds its lock.
        const int lock = LockFolder(folder + name);
        if (lock < 0) continue;
        Recover(folder, name, HiddenTemporaryTarget(name, kStagingMarker));
        ::close(lock);
    }
}

DeepZoomStaging::DeepZoomStaging(const std::string& target)
    : target_(target), folder_(FolderOf(target)), name_(MosaicName(FileNameOf(target))) {
    if (name_.empty()) {
        throw FileError("Cannot create \"" + target + "\": the name of a zoomable mosaic ends in \"" +
                        kExtension + "\"");
    }
    RecoverZoomableMosaics(folder_);
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string path = HiddenTemporaryPath(target, kStagingMarker);
        if (::mkdir(path.c_str(), 0755) == 0) {
            staging_ = path + "/";
            aside_ = AsideOf(path) + "/";
            break;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    if (staging_.empty()) throw FileError("Cannot create \"" + target + "\": " + std::strerror(error));
    Lock();
}

void DeepZoomStaging::Lock() {
    lock_ = LockFolder(staging_);
    if (lock_ < 0) {
        const int error = errno;
        RemoveTree(staging_);
        throw FileError("Cannot create \"" + target_ + "\": " + std::strerror(error));
    }
}

DeepZoomStaging::~DeepZoomStaging() {
    if (!published_ && !keep_) RemoveStaging();
    if (lock_ >= 0) ::close(lock_);
}

void DeepZoomStaging::RemoveStaging() noexcept {
    RemoveTree(staging_);
}

std::string DeepZoomStaging::DescriptionName() const {
    return FileNameOf(target_);
}

void DeepZoomStaging::Publish(const StepHook& hook) {
    if (published_) return;
    const std::vector<std::string> parts = Parts(DescriptionName());
    for (const std::string& part : parts) {
        if (!Exists(staging_ + part))
            throw FileError("Cannot write \"" + target_ + "\": " + part + " is missing");
    }
    // The tiles reach the disk before any rename can show them.
    if (::syncfs(lock_) != 0) {
        throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(errno));
    }

    std::vector<std::pair<std::string, std::function<void()>>> steps;
    steps.emplace_back("make the aside folder", [this] {
        if (::mkdir(aside_.c_str(), 0700) != 0) {
            throw FileError("Cannot create \"" + aside_ + "\": " + std::strerror(errno));
        }
    });
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!Exists(folder_ + *part)) continue;
        steps.emplace_back("move the old " + *part + " aside",
                           [this, part = *part] { Move(folder_ + part, aside_ + part); });
    }
    for (const std::string& part : parts) {
        steps.emplace_back("move the new " + part + " into place",
                           [this, part] { Move(staging_ + part, folder_ + part); });
    }
    const std::size_t committed = steps.size();
    steps.emplace_back("remove the old parts", [this] {
        if (!RemoveTree(aside_)) throw FileError("Cannot remove \"" + aside_ + "\"");
    });
    steps.emplace_back("remove the staging folder", [this] { ::rmdir(staging_.c_str()); });

    std::size_t step = 0;
    try {
        for (; step < committed; ++step) {
            if (hook) hook(static_cast<int>(step), steps[step].first);
            steps[step].second();
        }
    } catch (const std::exception& error) {
        if (step > 0) {  // the aside folder exists
            try {
                RollBack(folder_, staging_, aside_, parts);
            } catch (const FileError&) {
                keep_ = true;
                throw FileError("Cannot replace \"" + target_ + "\": " + error.what() +
                                "; the previous mosaic's parts wait in \"" + aside_ + "\"");
            }
        }
        throw FileError("Cannot replace \"" + target_ + "\": " + error.what());
    }
    published_ = true;
    const int folder = ::open(OpenableFolder(folder_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);  // the renames themselves
        ::close(folder);
    }
    // Clean-up after the commit point: what fails here is finished by the next writer.
    try {
        for (; step < steps.size(); ++step) {
            if (hook) hook(static_cast<int>(step), steps[step].first);
            steps[step].second();
        }
    } catch (const std::exception&) {
    }
}

std::string DeepZoomPagePath(const std::string& descriptionPath) {
    const std::string name = MosaicName(FileNameOf(descriptionPath));
    if (name.empty()) return {};
    return descriptionPath.substr(0, descriptionPath.size() - FileNameOf(descriptionPath).size()) + name +
           ".html";
}

}  // namespace pixadra
