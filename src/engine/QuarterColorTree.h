#pragma once
// Tiles organised for an exact nearest-tile search that prunes. The distance of two signatures
// is a sum of 16 colour distances, so by the triangle inequality it is at least the sum over the
// four 2 x 2 quarters of the distance between the quarters' colour sums. A k-d tree over those
// twelve sums (leaves of 16 tiles) yields that bound for whole groups of tiles; the search visits
// the nearest bound first and stops where the bound passes the best exact distance found.
#include <array>
#include <cstdint>
#include <vector>

namespace pixadra {

// The 16 sub-cell colours of a signature, sub-column outermost, red, green, blue each.
using SubCellColors = std::array<uint8_t, 48>;

class QuarterColorTree {
  public:
    struct Tile {
        SubCellColors colors;
        int32_t index;  // the tile's index in the loaded tiles
    };

    // Colour sums of the four 2 x 2 quarters, [channel][quarter].
    using QuarterSums = std::array<float, 12>;

    // A cell prepared for searching: its colours and its quarters' colour sums.
    struct Query {
        std::array<int32_t, 48> colors;
        alignas(16) QuarterSums quarters;
    };

    struct Best {
        double sum = 10000.0;  // above the largest possible sum, as the plain loop starts
        int32_t index = -1;
    };

    explicit QuarterColorTree(const std::vector<Tile>& tiles);

    static Query MakeQuery(const SubCellColors& colors);

    // The tile with the smallest exact sum among those not removed (ties: the lowest index), with
    // that sum computed exactly as the plain loop does; index -1 when none is left. Safe to call
    // from several threads at once while nothing is removed.
    Best Nearest(const Query& query) const;

    // Takes the tile with this index out of all later searches.
    void Remove(int32_t index);

  private:
    struct Node {
        alignas(16) QuarterSums low;  // the box of its tiles' quarter sums
        alignas(16) QuarterSums high;
        int32_t left = -1;   // -1 for a leaf
        int32_t right = -1;  // a leaf's block
        int32_t parent = -1;
        int32_t live = 0;         // tiles below that are not removed
        int32_t lowestIndex = 0;  // the lowest tile index below, removed or not
    };

    static constexpr int kLanes = 16;
    static constexpr int kMaxDepth = 60;

    struct Block {
        alignas(16) float quarters[12][kLanes];  // quarter sums lane by lane, [channel][quarter] rows
        int32_t index[kLanes];
        uint32_t live = 0;  // lanes holding a tile that is not removed
    };

    int32_t Build(std::vector<int32_t>& order, const std::vector<Tile>& tiles,
                  const std::vector<QuarterSums>& sums, std::size_t first, std::size_t end, int32_t parent,
                  int depth);
    void SearchBlock(int32_t block, const Query& query, Best& best, float& threshold) const;

    std::vector<Node> nodes_;
    std::vector<Block> blocks_;
    std::vector<SubCellColors> colors_;  // by slot: block * 16 + lane
    std::vector<int32_t> slotOfIndex_;   // -1 for indices without a tile
    std::vector<int32_t> nodeOfBlock_;
    int depth_ = 0;
};

}  // namespace pixadra
