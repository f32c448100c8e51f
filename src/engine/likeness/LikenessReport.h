#pragma once
// The likeness report of a render: how alike the mosaic is to its picture and how the tiles
// were spread, as a JSON file for scripts and as one German line for the wizard.
#include <cstdint>
#include <string>

#include "engine/session/CellGrid.h"
#include "engine/session/LoadedTiles.h"
#include "imaging/TileShape.h"
#include "support/Messages.h"

namespace pixadra {

struct LikenessFigures {
    double psnr = 0.0;  // dB (see PsnrMeter); +infinity when mosaic and picture are equal
    int64_t cells = 0;
    int64_t cellsWithoutTile = 0;
    int64_t distinctTiles = 0;
    int64_t highestUse = 0;  // the most cells that show one tile
    // The smallest distance between two cells that show one tile, in cells: the larger of the
    // column and the row difference. 0 when no tile is shown twice.
    int64_t closestRepeat = 0;
    // Over the cells with a tile, the distance of the cell's signature to its tile's (the sum
    // of the 16 sub-cell colour distances that matching minimises): the mean, the 90th
    // percentile (nearest rank) and the largest. 0 without any such cell.
    double meanDistance = 0.0;
    double distance90 = 0.0;
    double largestDistance = 0.0;
    bool byDetail = false;  // the tiles were matched with their inner detail (TileMatch::Detail)
};

// Every figure but the PSNR, from a matched grid and the tiles it was matched against.
LikenessFigures MeasureMatching(const CellGrid& grid, const LoadedTileList& tiles, TileShape shape);

// The figures as a JSON object; the keys are those of the manual page of pixadra-cli:
// psnr_db (null when infinite), cells, cells_without_tile, distinct_tiles, highest_use,
// closest_repeat (null when no tile repeats), cell_distance_mean, cell_distance_p90,
// cell_distance_max, matching ("signature" or "detail").
std::string LikenessJson(const LikenessFigures& figures);

// Writes LikenessJson beside `path` and renames it into place; throws FileError.
void WriteLikenessReport(const std::string& path, const LikenessFigures& figures);

// The main figures in one line of the language file's words ("LikenessSummary" of "Other"),
// with the user's decimal separator.
std::string LikenessSummary(const Messages& messages, const LikenessFigures& figures);

}  // namespace pixadra
