#pragma once
// Names of hidden temporaries beside a target, ".NAME" + marker + "PID-XXXXXXXX": the process
// number tells a later writer whose a leftover is, so it can remove those of processes that are
// gone, and the eight random hex digits keep two writers of one process apart.
#include <sys/types.h>

#include <string>

namespace pixadra {

// What marks the temporary files of whole-file writers.
inline constexpr const char* kTemporaryMarker = ".tmp-";

// A fresh hidden name beside `target` for this process.
std::string HiddenTemporaryPath(const std::string& target, const std::string& marker = kTemporaryMarker);
// The process that made the hidden temporary called `name` (a file name without folder), or 0
// for any other name.
pid_t HiddenTemporaryOwner(const std::string& name, const std::string& marker = kTemporaryMarker);
// The target's file name that a hidden temporary `name` stands for ("m.bmp" for
// ".m.bmp.tmp-12-0123abcd"); empty for any other name.
std::string HiddenTemporaryTarget(const std::string& name, const std::string& marker = kTemporaryMarker);
// True when no process of that number exists any more.
bool ProcessIsGone(pid_t pid);

}  // namespace pixadra
