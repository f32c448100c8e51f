/*
 * Adds up the 48 squared gaps between a tile's packed values and the low bytes of a cell's
 * signature in a 64-bit integer, then adds the weighted detail in double.
 */
#include "engine/matching/DetailDistance.h"

#include <cstdint>

namespace pixadra {

double DetailDistance(const PackedSignature& tile, float detail, const ColorSignature& cell, double weight) {
    int64_t squares = 0;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 3; ++k) {
                const int d = tile[static_cast<std::size_t>(PackedIndex(c, r, k))] -
                              (cell[static_cast<std::size_t>(SignatureIndex(c, r, k))] & 0xFF);
                squares += d * d;
            }
    return static_cast<double>(squares) + weight * static_cast<double>(detail);
}

}  // namespace pixadra
