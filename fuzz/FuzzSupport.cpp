/*
 * Gives the fuzz targets a dialog presenter that shows nothing and a scratch file per process.
 * Quieten points a Messages at one shared static presenter. WriteScratchFile names its file from
 * the process id and the suffix, in /dev/shm when that is a folder and in /tmp otherwise, and
 * overwrites it on each call. One exit handler unlinks the latest path.
 */
#include "FuzzSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "support/Dialogs.h"

namespace pixadra::fuzz {
namespace {

class QuietDialogs : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest& request) override { return request.closeResult; }
    void PresentPlain(const std::string&) override {}
};

std::string g_scratchPath;  // the one scratch file of this process, removed at exit

void RemoveScratchFile() {
    if (!g_scratchPath.empty()) ::unlink(g_scratchPath.c_str());
}

std::string ScratchFolder() {
    struct stat st {};
    return ::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) ? "/dev/shm/" : "/tmp/";
}

}  // namespace

void Quieten(Messages& messages) {
    static QuietDialogs dialogs;
    messages.presenter = &dialogs;
}

std::string WriteScratchFile(const uint8_t* data, std::size_t size, const std::string& suffix) {
    const std::string path = ScratchFolder() + "pixadra-fuzz-" + std::to_string(::getpid()) + suffix;
    // The handler is registered only on the first call, while the path is still empty; later calls
    // only replace the path, so at exit only the last file written is removed.
    if (g_scratchPath.empty()) std::atexit(RemoveScratchFile);
    g_scratchPath = path;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) throw std::runtime_error("cannot write " + path);
    // An empty input writes nothing and counts as written; a short write or a failed close throws,
    // after the file is closed.
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    if (std::fclose(file) != 0 || !written) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace pixadra::fuzz
