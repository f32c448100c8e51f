#pragma once
// The resolution a database's pictures were stored at, which new pictures must share.
#include <optional>
#include <string>

namespace pixadra {

// The side s of the square area the database's pictures were reduced to (about s x s pixels
// each, the adding page's resolution), read from the sizes of its first tiles. A picture is
// reduced to at most s^2 pixels, rounded down side by side, and a smaller one is stored as it
// was; so the largest of the first tiles tells s, exactly for most shapes and at worst one
// pixel low. Brought into 50..1000; nullopt for a database without tiles. Throws FileError or
// DecodeError when the files cannot be read.
std::optional<int> DatabaseResolution(const std::string& databasePath);

}  // namespace pixadra
