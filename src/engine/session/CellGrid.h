#pragma once
// The mosaic's cells: each cell's colour signature and, once matched, its tile.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/session/ColorSignature.h"

namespace pixadra {

// One cell of the mosaic. The fields after Found are copies of the chosen tile's.
struct TTile {
    ColorSignature Signature{};
    bool Found = false;
    std::string Source;
    int32_t TileIndex = 0;
    std::string DataBaseName;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
};

// Indexed [column][row]; every column has the same number of rows.
using CellGrid = std::vector<std::vector<TTile>>;

int GridColumns(const CellGrid& grid);
int GridRows(const CellGrid& grid);

}  // namespace pixadra
