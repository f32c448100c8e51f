#pragma once
// The detail matching's distance of a tile to a cell (see TileDetail for the detail).
#include "engine/session/ColorSignature.h"

namespace pixadra {

// The sum over the 48 signature values of the squared difference (an exact integer; the
// cell's low bytes count), plus `weight` times the tile's detail, in double.
double DetailDistance(const PackedSignature& tile, float detail, const ColorSignature& cell, double weight);

}  // namespace pixadra
