#pragma once
// Colour signatures as photographs give them, for tests and benchmarks of the matching.
#include <random>

#include "engine/session/ColorSignature.h"

namespace pixadra::testing {

// A base colour, a gradient across and down the cell, and a little noise on every sub-cell:
// photographs change smoothly across a cell.
ColorSignature NaturalSignature(std::mt19937& rng);

}  // namespace pixadra::testing
