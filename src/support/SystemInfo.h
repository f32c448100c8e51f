#pragma once
// What the machine and the process tell about themselves.
#include <cstdint>
#include <string>
#include <vector>

namespace pixadra {

// MemAvailable of /proc/meminfo in bytes (0 when it cannot be read).
int64_t AvailableMemory();
// Folder of the running executable, with its trailing "/".
std::string ExecutableFolder();
// Pixadra's folder in the user's cache: $XDG_CACHE_HOME/pixadra/, else ~/.cache/pixadra/; empty
// when neither variable is set to an absolute path. It may not exist yet.
std::string UserCacheFolder();
// Where a file or folder the program brings along is looked for, in order: beside the
// executable in `executableFolder` (ending in "/"), as in the build, then in the installed data
// folder ../share/pixadra/ relative to it.
std::vector<std::string> ProgramDataCandidates(const std::string& executableFolder, const std::string& name);
// Milliseconds of a steady clock (for speeds and update intervals).
int64_t TickCountMs();
// Local date and time as days since 1899-12-30 00:00 with the time of day as fraction.
double LocalDateTimeAsDays();

}  // namespace pixadra
