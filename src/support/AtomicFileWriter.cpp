#include "support/AtomicFileWriter.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/HiddenTemporary.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

std::string OpenableFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder.empty() ? "./" : folder;
}

// Takes the file's lock when nobody holds it; any failure only means it is not ours.
bool LockQuietly(File& file) {
    try {
        return file.TryLockExclusive();
    } catch (const FileError&) {
        return false;
    }
}

// Hidden temporaries whose writer was killed. A live writer keeps its file locked, which also
// protects it from a process on another machine sharing the folder, where its number means
// nothing.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = HiddenTemporaryOwner(name);
        if (owner <= 0 || owner == ::getpid() || !ProcessIsGone(owner)) continue;
        const std::string path = folder + name;
        File file = File::TryOpenForReading(path, File::Links::kRefuse);
        if (file.IsOpen() && file.IsRegularFile() && LockQuietly(file)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

std::string WhyNotWritable(const std::string& target) {
    if (FolderExists(target)) return std::strerror(EISDIR);
    if (File::TryCreateUnnamed(OpenableFolder(target)).IsOpen()) return "";
    // Where the file system has no unnamed files, a hidden one is made and removed again.
    int error = 0;
    const std::string probe = HiddenTemporaryPath(target);
    if (File::TryCreateNew(probe, error).IsOpen()) {
        ::unlink(probe.c_str());
        return "";
    }
    return std::strerror(error);
}

AtomicFileWriter::AtomicFileWriter(const std::string& target, Temporary temporary) : target_(target) {
    const std::string folder = OpenableFolder(target);
    RemoveStaleTemporaries(folder);
    if (temporary == Temporary::UnnamedWherePossible) {
        file_ = File::TryCreateUnnamed(folder);
        unnamed_ = file_.IsOpen();
    }
    int error = 0;
    for (int attempt = 0; attempt < 16 && !file_.IsOpen(); ++attempt) {
        tempPath_ = HiddenTemporaryPath(target);
        file_ = File::TryCreateNew(tempPath_, error);
        if (!file_.IsOpen() && error != EEXIST) break;
    }
    if (!file_.IsOpen()) {
        tempPath_.clear();
        throw FileError("Cannot create \"" + target + "\": " + std::strerror(error));
    }
    file_.ReportAs(target);  // errors name the file the user asked for
    // Held until the file is closed: tells the clean-up of other writers that it is in use.
    LockQuietly(file_);
}

AtomicFileWriter::~AtomicFileWriter() {
    if (!committed_ && !tempPath_.empty()) ::unlink(tempPath_.c_str());
}

void AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (completed_) throw FileError("\"" + target_ + "\" was already written");
    file_.WriteAll(data, size);
}

void AtomicFileWriter::WriteAt(int64_t offset, const void* data, std::size_t size) {
    if (completed_) throw FileError("\"" + target_ + "\" was already written");
    file_.WriteAt(offset, data, size);
}

std::size_t AtomicFileWriter::ReadAtMost(int64_t offset, void* data, std::size_t size) const {
    return file_.ReadAtMost(offset, data, size);
}

void AtomicFileWriter::Flush() {
    if (flushed_) return;
    file_.Sync();
    flushed_ = true;
}

int AtomicFileWriter::LinkAs(const std::string& path) {
    const int error = file_.TryLinkAs(path);
    if (error == 0) unnamed_ = false;
    return error;
}

void AtomicFileWriter::Complete() {
    if (completed_) return;
    Flush();
    for (int attempt = 0; unnamed_; ++attempt) {
        tempPath_ = HiddenTemporaryPath(target_);
        const int error = LinkAs(tempPath_);
        if (error != 0 && (error != EEXIST || attempt >= 15)) {
            tempPath_.clear();
            throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(error));
        }
    }
    completed_ = true;
}

void AtomicFileWriter::Publish() {
    if (const int error = TryPublish(File::TryRename); error != 0)
        throw SystemFileError("Cannot write \"" + target_ + "\": " + std::strerror(error), error);
}

int AtomicFileWriter::TryPublish(const FileRenamer& rename) {
    if (committed_) return 0;
    Complete();
    if (const int error = rename(tempPath_, target_); error != 0) return error;
    committed_ = true;
    tempPath_.clear();
    file_.Close();  // the bytes are on disk already; closing releases the lock
    return 0;
}

void AtomicFileWriter::PublishAs(const std::string& target) {
    if (FolderOf(target) != FolderOf(target_))
        throw FileError("\"" + target + "\" is not in the folder of \"" + target_ + "\"");
    target_ = target;
    Publish();
}

void AtomicFileWriter::Commit() {
    if (unnamed_ && !completed_) {
        Flush();
        // A new target gets the file's first name straight away: nothing hidden ever exists.
        const int error = LinkAs(target_);
        if (error == 0) {
            completed_ = committed_ = true;
            file_.Close();
            return;
        }
        if (error != EEXIST) throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(error));
    }
    Publish();
}

void WriteWholeFileAtomically(const std::string& path, const void* data, std::size_t size) {
    AtomicFileWriter writer(path);
    writer.Write(data, size);
    writer.Commit();
}

}  // namespace pixadra
