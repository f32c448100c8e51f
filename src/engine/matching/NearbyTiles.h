#pragma once
// The tiles that the cells around a cell already show, for a minimum distance between two uses
// of one tile: no tile may appear twice within `distance` columns and rows of each other.
#include <cstdint>
#include <vector>

namespace pixadra {

class NearbyTiles {
  public:
    // A grid of columns x rows cells, numbered column by column, none showing a tile yet.
    // Distance 0 keeps no tile from any cell.
    NearbyTiles(int columns, int rows, int32_t distance);

    int32_t Distance() const { return distance_; }
    // The indices of the tiles shown within the distance of cell `number` (the cell itself not
    // counted), ascending and without repeats, into `out`.
    void Collect(int32_t number, std::vector<int32_t>& out) const;
    // Cell `number` shows the tile at `index` from now on (-1: none).
    void Show(int32_t number, int32_t index) { shown_[static_cast<std::size_t>(number)] = index; }
    int32_t Shown(int32_t number) const { return shown_[static_cast<std::size_t>(number)]; }

  private:
    int columns_;
    int rows_;
    int32_t distance_;
    std::vector<int32_t> shown_;  // by cell number
};

}  // namespace pixadra
