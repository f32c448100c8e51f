#pragma once
// Tile shapes by name, and the largest tile side the command line takes.
#include <cstdint>
#include <string>

#include "imaging/TileShape.h"

namespace pixadra::cli {

constexpr int64_t kMaxTileSide = 100000000;

// "square", "portrait" or "landscape"; throws UsageError for any other name.
TileShape ParseShape(const std::string& name);

}  // namespace pixadra::cli
