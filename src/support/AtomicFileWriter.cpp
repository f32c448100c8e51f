#include "support/AtomicFileWriter.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// Eight hex digits straight from the system's random source: a name is made once per writer,
// so nothing needs to be kept between calls.
std::string RandomSuffix() {
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    const uint32_t bits = random();
    std::string s;
    for (int i = 0; i < 8; ++i) s += digits[(bits >> (4 * i)) & 0xF];
    return s;
}

constexpr char kTempMarker[] = ".tmp-";
constexpr std::size_t kTempSuffixDigits = 8;

std::string OpenableFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder.empty() ? "./" : folder;
}

std::string HiddenTempPath(const std::string& target) {
    return FolderOf(target) + "." + FileNameOf(target) + kTempMarker + std::to_string(::getpid()) + "-" +
           RandomSuffix();
}

// The process that made a hidden temporary ".NAME.tmp-PID-XXXXXXXX", or 0 for any other name.
pid_t TemporaryOwner(const std::string& name) {
    if (name.size() < 2 || name[0] != '.') return 0;
    const std::size_t marker = name.rfind(kTempMarker);
    if (marker == std::string::npos || marker == 0) return 0;
    const std::size_t digits = marker + sizeof(kTempMarker) - 1;
    const std::size_t dash = name.find('-', digits);
    if (dash == std::string::npos || dash == digits || dash - digits > 9 ||
        name.size() - dash - 1 != kTempSuffixDigits)
        return 0;
    pid_t pid = 0;
    for (std::size_t i = digits; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        pid = pid * 10 + (name[i] - '0');
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return 0;
    }
    return pid;
}

// Takes the file's lock when nobody holds it; any failure only means it is not ours.
bool LockQuietly(File& file) {
    try {
        return file.TryLockExclusive();
    } catch (const FileError&) {
        return false;
    }
}

bool ProcessIsGone(pid_t pid) {
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Hidden temporaries whose writer was killed. A live writer keeps its file locked, which also
// protects it from a process on another machine sharing the folder, where its number means
// nothing.
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        const pid_t owner = TemporaryOwner(name);
        if (owner <= 0 || owner == ::getpid() || !ProcessIsGone(owner)) continue;
        const std::string path = folder + name;
        File file = File::TryOpenForReading(path, File::Links::kRefuse);
        if (file.IsOpen() && file.IsRegularFile() && LockQuietly(file)) ::unlink(path.c_str());
    }
    ::closedir(dir);
}

}  // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& target, Temporary temporary) : target_(target) {
    const std::string folder = OpenableFolder(target);
    RemoveStaleTemporaries(folder);
    if (temporary == Temporary::UnnamedWherePossible) {
        file_ = File::TryCreateUnnamed(folder);
        unnamed_ = file_.IsOpen();
    }
    int error = 0;
    for (int attempt = 0; attempt < 16 && !file_.IsOpen(); ++attempt) {
        tempPath_ = HiddenTempPath(target);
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
        tempPath_ = HiddenTempPath(target_);
        const int error = LinkAs(tempPath_);
        if (error != 0 && (error != EEXIST || attempt >= 15)) {
            tempPath_.clear();
            throw FileError("Cannot write \"" + target_ + "\": " + std::strerror(error));
        }
    }
    completed_ = true;
}

void AtomicFileWriter::Publish() {
    if (committed_) return;
    Complete();
    File::Rename(tempPath_, target_);
    committed_ = true;
    tempPath_.clear();
    file_.Close();  // the bytes are on disk already; closing releases the lock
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
