/*
 * Builds and parses hidden temporary names. HiddenTemporaryPath writes the pattern that
 * MarkerPosition later checks character by character, and the owner and target getters read its
 * two parts back.
 */
#include "support/HiddenTemporary.h"

#include <signal.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <random>

#include "support/PathNames.h"

namespace pixadra {
namespace {

constexpr std::size_t kSuffixDigits = 8;

// Eight hex digits straight from the system's random source: a name is made once per writer,
// so nothing needs to be kept between calls.
std::string RandomSuffix() {
    static const char digits[] = "0123456789abcdef";
    std::random_device random;
    const uint32_t bits = random();
    std::string s;
    // The lowest nibble comes first: bits 0x1234abcd give "dcba4321".
    for (std::size_t i = 0; i < kSuffixDigits; ++i) s += digits[(bits >> (4 * i)) & 0xF];
    return s;
}

// Where the marker of a well-formed hidden temporary begins, or npos.
std::size_t MarkerPosition(const std::string& name, const std::string& marker, pid_t* owner) {
    if (name.size() < 2 || name[0] != '.') return std::string::npos;
    const std::size_t at = name.rfind(marker);
    // A marker at 0 or 1 would leave an empty target name, so it is refused.
    if (at == std::string::npos || at <= 1) return std::string::npos;
    const std::size_t digits = at + marker.size();
    const std::size_t dash = name.find('-', digits);
    // The pid must have one to nine digits, which fits pid_t without overflow, and exactly eight
    // characters must follow the dash. For ".m.bmp.tmp-12-0123abcd" the marker is at 6, the digits
    // start at 11, the dash is at 13 and eight characters follow it.
    if (dash == std::string::npos || dash == digits || dash - digits > 9 ||
        name.size() - dash - 1 != kSuffixDigits)
        return std::string::npos;
    pid_t pid = 0;
    for (std::size_t i = digits; i < dash; ++i) {
        if (name[i] < '0' || name[i] > '9') return std::string::npos;
        pid = pid * 10 + (name[i] - '0');
    }
    for (std::size_t i = dash + 1; i < name.size(); ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return std::string::npos;
    }
    if (owner != nullptr) *owner = pid;
    return at;
}

}  // namespace

std::string HiddenTemporaryPath(const std::string& target, const std::string& marker) {
    return FolderOf(target) + "." + FileNameOf(target) + marker + std::to_string(::getpid()) + "-" +
           RandomSuffix();
}

pid_t HiddenTemporaryOwner(const std::string& name, const std::string& marker) {
    pid_t owner = 0;
    return MarkerPosition(name, marker, &owner) == std::string::npos ? 0 : owner;
}

std::string HiddenTemporaryTarget(const std::string& name, const std::string& marker) {
    const std::size_t at = MarkerPosition(name, marker, nullptr);
    // The target lies between the leading dot and the marker: for the example, substr(1, 5) is
    // "m.bmp".
    return at == std::string::npos ? std::string() : name.substr(1, at - 1);
}

bool ProcessIsGone(pid_t pid) {
    // Signal 0 only checks the process. EPERM means it exists under another user, so only ESRCH
    // counts as gone.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace pixadra
