/*
 * Reads facts about the machine and process from Linux /proc entries, environment variables and
 * the standard clocks.
 */
#include "support/SystemInfo.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pixadra {

int64_t AvailableMemory() {
    std::ifstream in("/proc/meminfo");
    std::string key;
    int64_t value = 0;
    std::string unit;
    // Each line is read as a key and a number, and getline discards the rest, such as the " kB"
    // unit. The kB value times 1024 gives bytes. A failed read ends the loop and yields 0.
    while (in >> key >> value) {
        std::getline(in, unit);
        if (key == "MemAvailable:") return value * 1024;
    }
    return 0;
}

std::string ExecutableFolder() {
    char buffer[4096];
    // readlink writes no terminating NUL, so only the returned length n is used. On failure the
    // current folder "./" stands in.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "./";
    std::string path(buffer, static_cast<std::size_t>(n));
    // "/usr/bin/pixadra" gives "/usr/bin/"; without any "/", npos + 1 wraps to 0 and the result is
    // empty.
    return path.substr(0, path.rfind('/') + 1);
}

std::string UserCacheFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only absolute paths are accepted; a relative or empty value falls through to HOME.
    if (cache != nullptr && cache[0] == '/') return std::string(cache) + "/pixadra/";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.cache/pixadra/";
    return {};
}

std::vector<std::string> ProgramDataCandidates(const std::string& executableFolder, const std::string& name) {
    const std::filesystem::path folder(executableFolder);
    // lexically_normal resolves the "..", so "/opt/app/bin/" yields "/opt/app/bin/Default.lang"
    // and then "/opt/app/share/pixadra/Default.lang".
    return {(folder / name).lexically_normal().string(),
            (folder / "../share/pixadra" / name).lexically_normal().string()};
}

int64_t TickCountMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

double LocalDateTimeAsDays() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // Local wall-clock seconds since 1970, then shifted to the 1899-12-30 epoch (25569 days).
    const double localSeconds =
        static_cast<double>(t + local.tm_gmtoff) +
        static_cast<double>(duration_cast<microseconds>(now.time_since_epoch()).count() % 1000000) / 1e6;
    return 25569.0 + localSeconds / 86400.0;
}

}  // namespace pixadra
