#include "imaging/deepzoom/DeepZoomStaging.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "support/Errors.h"
#include "support/File.h"
#include "support/FolderRemoval.h"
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

// Anything of that name in the folder open as `folder`, a dangling link too.
bool ExistsAt(int folder, const std::string& name) {
    struct stat st {};
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string AsideOf(const std::string& stagingName) {
    const std::size_t at = stagingName.rfind(kStagingMarker);
    return stagingName.substr(0, at) + kAsideMarker + stagingName.substr(at + std::strlen(kStagingMarker));
}

// A folder of the mosaic's folder, open by descriptor so that a link put in place of it
// meanwhile leads nowhere. Messages name it by `path`.
struct Place {
    int fd = -1;
    std::string path;  // ending in "/"
};

void Move(const Place& from, const Place& to, const std::string& part) {
    if (::renameat(from.fd, part.c_str(), to.fd, part.c_str()) != 0) {
        const int error = errno;
        throw SystemFileError(
            "Cannot move \"" + from.path + part + "\" to \"" + to.path + part + "\": " + std::strerror(error),
            error);
    }
}

// Opens a folder (not a link to one) and takes its lock when nobody holds it: -1 otherwise.
int LockFolder(int parent, const std::string& name) {
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The parts this program puts in a staging or aside folder, and then the folder itself when
// nothing else is left in it: what it did not make there stays.
bool RemoveParts(int folder, const std::string& name, int inside, const std::vector<std::string>& parts) {
    bool all = true;
    for (const std::string& part : parts) all = RemoveEntryAt(inside, part) && all;
    return all && ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0;
}

// Puts the old parts back: the new parts that are in place go back into the staging folder (the
// page first), then the old parts leave the aside folder (the tiles first), which goes. Valid
// only before the commit point, when every old part is either in place or aside.
void RollBack(const Place& folder, const Place& staging, const Place& aside, const std::string& asideName,
              const std::vector<std::string>& parts) {
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!ExistsAt(staging.fd, *part)) Move(folder, staging, *part);
    }
    for (const std::string& part : parts) {
        if (ExistsAt(aside.fd, part)) Move(aside, folder, part);
    }
    ::unlinkat(folder.fd, asideName.c_str(), AT_REMOVEDIR);
}

// The leftovers of one writer that is gone, its staging folder open and locked by us. Only a
// real folder of the aside name is the writer's: a link or file there is left alone.
void Recover(const Place& folder, const std::string& stagingName, int stagingFd,
             const std::string& descriptionName) {
    const std::vector<std::string> parts = Parts(descriptionName);
    const Place staging{stagingFd, folder.path + stagingName + "/"};
    const std::string asideName = AsideOf(stagingName);
    const int asideFd =
        ::openat(folder.fd, asideName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (asideFd >= 0) {
        const Place aside{asideFd, folder.path + asideName + "/"};
        bool anyNewLeft = false;
        for (const std::string& part : parts) anyNewLeft = anyNewLeft || ExistsAt(stagingFd, part);
        bool settled = true;
        if (anyNewLeft) {
            try {
                RollBack(folder, staging, aside, asideName, parts);
            } catch (const FileError&) {
                settled = false;  // the old parts stay where they are, for another try
            }
        } else {
            // Published: only the old parts were left to remove.
            settled = RemoveParts(folder.fd, asideName, asideFd, parts);
        }
        ::close(asideFd);
        if (!settled) return;
    }
    RemoveParts(folder.fd, stagingName, stagingFd, parts);
}

}  // namespace

void RecoverZoomableMosaics(const std::string& folder) {
    const int folderFd = OpenFolderForRemoval(folder);
    if (folderFd < 0) return;
    DIR* dir = ::fdopendir(::dup(folderFd));
    if (dir == nullptr) {
        ::close(folderFd);
        return;
    }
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
    const Place place{folderFd, folder};
    for (const std::string& name : stale) {
        // A live writer elsewhere (another machine on a shared folder) holds its lock.
        const int lock = LockFolder(folderFd, name);
        if (lock < 0) continue;
        Recover(place, name, lock, HiddenTemporaryTarget(name, kStagingMarker));
        ::close(lock);
    }
    ::close(folderFd);
}

DeepZoomStaging::DeepZoomStaging(const std::string& target)
    : target_(target), folder_(FolderOf(target)), name_(MosaicName(FileNameOf(target))) {
    if (name_.empty()) {
        throw FileError("Cannot create \"" + target + "\": the name of a zoomable mosaic ends in \"" +
                        kExtension + "\"");
    }
    RecoverZoomableMosaics(folder_);
    folderFd_ = OpenFolderForRemoval(folder_);
    if (folderFd_ < 0) throw FileError("Cannot create \"" + target + "\": " + std::strerror(errno));
    int error = 0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = FileNameOf(HiddenTemporaryPath(target, kStagingMarker));
        if (::mkdirat(folderFd_, name.c_str(), 0755) == 0) {
            stagingName_ = name;
            staging_ = folder_ + name + "/";
            asideName_ = AsideOf(name);
            aside_ = folder_ + asideName_ + "/";
            break;
        }
        error = errno;
        if (error != EEXIST) break;
    }
    if (staging_.empty()) {
        ::close(folderFd_);
        throw FileError("Cannot create \"" + target + "\": " + std::strerror(error));
    }
    Lock();
}

void DeepZoomStaging::Lock() {
    lock_ = LockFolder(folderFd_, stagingName_);
    if (lock_ < 0) {
        const int error = errno;
        ::unlinkat(folderFd_, stagingName_.c_str(), AT_REMOVEDIR);
        ::close(folderFd_);
        throw FileError("Cannot create \"" + target_ + "\": " + std::strerror(error));
    }
}

DeepZoomStaging::~DeepZoomStaging() {
    if (committed_) {
        CleanUp();
    } else if (!keep_) {
        RemoveParts(folderFd_, stagingName_, lock_, Parts(DescriptionName()));
    }
    if (asideFd_ >= 0) ::close(asideFd_);
    ::close(lock_);
    ::close(folderFd_);
}

std::string DeepZoomStaging::DescriptionName() const {
    return FileNameOf(target_);
}

void DeepZoomStaging::Publish(const StepHook& hook) {
    Commit(hook);
    CleanUp(hook);
}

void DeepZoomStaging::Commit(const StepHook& hook) {
    if (committed_) return;
    const std::vector<std::string> parts = Parts(DescriptionName());
    for (const std::string& part : parts) {
        if (!ExistsAt(lock_, part))
            throw FileError("Cannot write \"" + target_ + "\": " + part + " is missing");
    }
    // The tiles reach the disk before any rename can show them.
    if (::syncfs(lock_) != 0) {
        throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(errno));
    }

    const Place folder{folderFd_, folder_};
    const Place staging{lock_, staging_};
    std::vector<std::pair<std::string, std::function<void()>>> steps;
    steps.emplace_back("make the aside folder", [this] {
        if (::mkdirat(folderFd_, asideName_.c_str(), 0700) != 0 ||
            (asideFd_ = ::openat(folderFd_, asideName_.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)) < 0) {
            const int error = errno;
            throw SystemFileError("Cannot create \"" + aside_ + "\": " + std::strerror(error), error);
        }
    });
    for (auto part = parts.rbegin(); part != parts.rend(); ++part) {
        if (!ExistsAt(folderFd_, *part)) continue;
        steps.emplace_back("move the old " + *part + " aside", [this, folder, part = *part] {
            Move(folder, Place{asideFd_, aside_}, part);
        });
    }
    for (const std::string& part : parts) {
        steps.emplace_back("move the new " + part + " into place",
                           [folder, staging, part] { Move(staging, folder, part); });
    }

    std::size_t step = 0;
    try {
        for (; step < steps.size(); ++step) {
            if (hook) hook(static_cast<int>(step), steps[step].first);
            steps[step].second();
        }
    } catch (const std::exception& error) {
        const auto* system = dynamic_cast<const SystemFileError*>(&error);
        const int code = system != nullptr ? system->Code() : EIO;
        if (asideFd_ >= 0) {
            try {
                RollBack(folder, staging, Place{asideFd_, aside_}, asideName_, parts);
                ::close(asideFd_);
                asideFd_ = -1;
            } catch (const FileError&) {
                keep_ = true;
                throw SystemFileError("Cannot replace \"" + target_ + "\": " + error.what() +
                                          "; the previous mosaic's parts wait in \"" + aside_ + "\"",
                                      code);
            }
        }
        throw SystemFileError("Cannot replace \"" + target_ + "\": " + error.what(), code);
    }
    committed_ = true;
    firstCleanUpStep_ = static_cast<int>(steps.size());
    ::fsync(folderFd_);  // the renames themselves
}

// After the commit point: what fails here is finished by the next writer.
void DeepZoomStaging::CleanUp(const StepHook& hook) {
    if (!committed_ || cleanedUp_) return;
    cleanedUp_ = true;
    const std::vector<std::string> parts = Parts(DescriptionName());
    try {
        if (hook) hook(firstCleanUpStep_, "remove the old parts");
        if (asideFd_ >= 0) RemoveParts(folderFd_, asideName_, asideFd_, parts);
        if (hook) hook(firstCleanUpStep_ + 1, "remove the staging folder");
        ::unlinkat(folderFd_, stagingName_.c_str(), AT_REMOVEDIR);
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
