/*
 * Starts the executable as a child with posix_spawn and collects how it ended. Each CliProcess
 * owns one child and two capture files under the system temporary folder, which receive its
 * standard output and error. Wait reaps the child and reads both files. The destructor kills a
 * child not yet waited for and removes the files. RunCli and RunCliAt construct, wait and discard
 * in one call.
 */
#include "cli/CliRunner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "common/TestSupport.h"

extern char** environ;

namespace pixadra::testing {
namespace {

// The process id keeps names apart between test programs running at once. The atomic counter keeps
// them apart between children of one program, e.g. "pixadra-cli-test-4242-0.out".
std::string CaptureFile(const char* stream) {
    static std::atomic<int> counter{0};
    char name[96];
    std::snprintf(name, sizeof name, "pixadra-cli-test-%d-%d.%s", static_cast<int>(::getpid()),
                  counter.fetch_add(1), stream);
    return (std::filesystem::temp_directory_path() / name).string();
}

}  // namespace

CliProcess::CliProcess(const std::vector<std::string>& args, const std::string& executable)
    : outPath_(CaptureFile("out")), errPath_(CaptureFile("err")) {
    std::vector<std::string> argv_strings{executable};
    argv_strings.insert(argv_strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into argv_strings, which must stay alive until posix_spawn returns. exec
    // needs the list to end with a null pointer.
    for (std::string& s : argv_strings) argv.push_back(s.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These opens run in the child before exec. A read of standard input meets end of file instead
    // of waiting. Both outputs are truncated into owner-only capture files.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // A test run in the background inherits an ignored SIGINT; the child gets the default back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // posix_spawn does not search PATH, so the executable must be given as a path. On failure it
    // returns an error number rather than setting errno.
    const int failed = posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start " + executable);
}

CliProcess::~CliProcess() {
    // Wait sets pid_ to -1, so only a child not yet reaped is killed and reaped here. This keeps a
    // test that stops early from leaving processes behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    ::unlink(outPath_.c_str());
    ::unlink(errPath_.c_str());
}

void CliProcess::Signal(int signal) const {
    ::kill(pid_, signal);
}

CliResult CliProcess::Wait() {
    int status = 0;
    // Retries when a signal interrupts the wait.
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    CliResult result;
    // Reported the way shells do: a kill by SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadFileText(outPath_);
    result.err = ReadFileText(errPath_);
    return result;
}

std::string CliProcess::ErrorSoFar() const {
    return ReadFileText(errPath_);
}

// Linux only. The path is resolved as far as it exists and compared with the target of each
// descriptor link. If the listing fails, for example because the process is gone, the loop is
// empty and the result is false.
bool CliProcess::HasOpen(const std::string& path) const {
    std::error_code error;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, error);
    for (const auto& entry :
         std::filesystem::directory_iterator("/proc/" + std::to_string(pid_) + "/fd", error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(entry.path(), unreadable) == wanted) return true;
    }
    return false;
}

CliResult RunCli(const std::vector<std::string>& args) {
    return CliProcess(args).Wait();
}

CliResult RunCliAt(const std::string& executable, const std::vector<std::string>& args) {
    return CliProcess(args, executable).Wait();
}

std::string Describe(const CliResult& result) {
    return "status " + std::to_string(result.status) + "\nstdout: " + result.out + "\nstderr: " + result.err;
}

}  // namespace pixadra::testing
