#include "support/FileSystem.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "support/Errors.h"
#include "support/File.h"
#include "support/Text.h"

namespace pixadra {
namespace {

constexpr char kTempMarker[] = ".tmp-";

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

}  // namespace

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool FolderExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int64_t FileSize(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.st_size);
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    const File file = File::OpenForReading(path);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(file.Size()));
    file.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> ReadFileRange(const std::string& path, int64_t offset, int64_t size) {
    if (offset < 0 || size < 0) {
        throw FileError("Invalid range in \"" + path + "\": offset " + std::to_string(offset) + ", size " +
                        std::to_string(size));
    }
    const File file = File::OpenForReading(path);
    int64_t length = 0;
    bool measured = true;
    try {
        length = file.Size();
    } catch (const FileError&) {
        measured = false;  // reported as a file too short for the range
    }
    if (!measured || offset + size > length) {
        throw FileError("\"" + path + "\" is too short: " + std::to_string(size) +
                        " bytes wanted at offset " + std::to_string(offset) + " of a " +
                        std::to_string(length) + "-byte file");
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    file.ReadAt(offset, bytes.data(), bytes.size());
    return bytes;
}

bool RemoveFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) return true;
    return errno == ENOENT;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    // A name that leads nowhere yet may still spell the other one's path differently.
    std::error_code ea, eb;
    const std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    const std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

std::string WhyNotWritable(const std::string& target) {
    if (FolderExists(target)) return std::strerror(EISDIR);
    const std::string folder = FolderOf(target).empty() ? "./" : FolderOf(target);
    if (File::TryCreateUnnamed(folder).IsOpen()) return "";
    // Where the file system has no unnamed files, a hidden one is made and removed again.
    int error = 0;
    const std::string probe = HiddenTemporaryPath(target);
    if (File::TryCreateNew(probe, error).IsOpen()) {
        ::unlink(probe.c_str());
        return "";
    }
    return std::strerror(error);
}

bool CreateFolders(const std::string& path, std::string* reason) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (FolderExists(path)) return true;
    if (reason) *reason = ec ? ec.message() : std::string("a file of that name is in the way");
    return false;
}

FolderEntries ListFolder(const std::string& folder) {
    FolderEntries result;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code sec;
        if (it->is_directory(sec)) {
            result.folders.push_back(name);
        } else if (it->is_regular_file(sec)) {
            result.files.push_back(name);
        }
    }
    // The order a case-insensitive file system hands its entries out in.
    auto byFoldedName = [](const std::string& a, const std::string& b) {
        const std::string fa = FoldCase(a), fb = FoldCase(b);
        return fa != fb ? fa < fb : a < b;
    };
    std::sort(result.files.begin(), result.files.end(), byFoldedName);
    std::sort(result.folders.begin(), result.folders.end(), byFoldedName);
    return result;
}

std::string HiddenTemporaryPath(const std::string& target) {
    return FolderOf(target) + "." + FileNameOf(target) + kTempMarker + std::to_string(::getpid()) + "-" +
           RandomSuffix();
}

void MemorySink::Write(const void* data, std::size_t size) {
    auto* p = static_cast<const uint8_t*>(data);
    bytes.insert(bytes.end(), p, p + size);
}

namespace {

constexpr std::size_t kTempSuffixDigits = 8;

std::string OpenableFolder(const std::string& target) {
    const std::string folder = FolderOf(target);
    return folder.empty() ? "./" : folder;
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

LockedFile::LockedFile(const std::string& path, bool create)
    : file_(File::OpenReadWrite(path, create ? File::kCreateIfMissing : File::kMustExist)) {
    if (!file_.TryLockExclusive()) {
        throw FileError("\"" + path +
                        "\" is being written by another process; try again when it has finished");
    }
}

int64_t LockedFile::Size() const {
    return file_.Size();
}

void LockedFile::Append(const void* data, std::size_t size) {
    file_.SeekToEnd();
    file_.WriteAll(data, size);
}

void LockedFile::ReadAt(int64_t offset, void* data, std::size_t size) const {
    file_.ReadAt(offset, data, size);
}

void LockedFile::Truncate(int64_t size) {
    file_.Truncate(size);
}

void LockedFile::Sync() {
    file_.Sync();
}

}  // namespace pixadra
