#pragma once
// Files that once cost a reader seconds and gigabytes though they are small, or compress to
// little: made by the tests rather than kept, since the worst of them are megabytes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pixadra::testing {

struct Bomb {
    std::string name;  // its extension (or "mosaic-") says how it is read, as for the kept files
    bool readable;     // its picture is sound: read, but only as far as the picture goes
    std::function<std::vector<uint8_t>()> make;
};

std::vector<Bomb> Bombs();

}  // namespace pixadra::testing
