#pragma once
// Tiles organised for an exact nearest-tile search that prunes. The distance of two signatures
// is a sum of 16 colour distances, so by the triangle inequality it is at least the distance of
// their colour sums (16 times that of their mean colours), and at least the sum over the four
// 2 x 2 quarters of the distances of the quarters' colour sums. A k-d tree over the mean colours,
// with leaves of 16 tiles, applies the first bound to whole groups of tiles and the second to each
// tile of a leaf; the search visits the nearer group first and stops where the bounds pass the
// best exact distance found.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/session/ColorSignature.h"

namespace pixadra {

// The 16 sub-cell colours of a signature, sub-column outermost, red, green, blue each.
using SubCellColors = std::array<uint8_t, 48>;

// The colours that matching compares: the low byte of each of a signature's values 1 to 3.
SubCellColors SubCellColorsOf(const ColorSignature& signature);

class MeanColorTree {
  public:
    struct Tile {
        SubCellColors colors;
        int32_t index;  // the tile's index in the loaded tiles
    };

    // Colour sums of a signature, whole and by 2 x 2 quarter.
    struct Sums {
        alignas(16) std::array<float, 4> total;      // red, green, blue, 0
        alignas(16) std::array<float, 12> quarters;  // [channel][quarter]
    };

    // A cell prepared for searching.
    struct Query {
        std::array<int32_t, 48> colors;
        Sums sums;
    };

    struct Best {
        double sum = 10000.0;  // above the largest possible sum, as the plain loop starts
        int32_t index = -1;
    };

    // `tiles` in ascending order of index.
    explicit MeanColorTree(const std::vector<Tile>& tiles);

    static Sums SumsOf(const SubCellColors& colors);
    static Query MakeQuery(const SubCellColors& colors);

    // The tile with the smallest exact sum among those not removed and not in `excluded`
    // (ascending indices; ties: the lowest index), with that sum computed exactly as the plain
    // loop does; index -1 when none is left. Safe to call from several threads at once while
    // nothing is removed.
    Best Nearest(const Query& query, std::span<const int32_t> excluded = {}) const;

    // Sums as whole costs for a solver that needs integers: units of 1/65536, so 16 colour
    // distances of at most 441.7 each stay below 2^29 and a total over 10^9 cells fits 64 bits.
    static constexpr double kCostScale = 65536.0;
    static int64_t CostOf(double sum);

    // A tile's price is added to its cost where Cheapest ranks tiles (0 for every tile until
    // set). `priceByIndex` holds one price >= 0 for each tile index.
    void SetPrices(std::span<const int64_t> priceByIndex);

    struct Priced {
        int64_t value;  // cost + price
        int64_t cost;   // CostOf(the exact sum)
        int32_t index;
    };
    // The up to `count` tiles not removed whose value is below `limit`, by ascending value and
    // then index, into `out`. Safe from several threads at once while nothing changes.
    void Cheapest(const Query& query, int count, int64_t limit, std::vector<Priced>& out) const;

    // Takes the tile with this index out of all later searches.
    void Remove(int32_t index);

  private:
    static constexpr int kLanes = 16;
    static constexpr int kMaxDepth = 60;

    struct Node {
        alignas(16) std::array<float, 4> low;  // the box of its tiles' colour sums
        alignas(16) std::array<float, 4> high;
        int32_t left = -1;   // -1 for a leaf
        int32_t right = -1;  // a leaf's block
        int32_t parent = -1;
        int32_t live = 0;         // tiles below that are not removed
        int32_t lowestIndex = 0;  // the lowest tile index below, removed or not
    };

    struct Block {
        alignas(16) float quarters[12][kLanes];  // quarter sums lane by lane, [channel][quarter] rows
        int32_t index[kLanes];
        uint32_t live = 0;  // lanes holding a tile that is not removed
    };

    struct Key {  // a tile's place in the build: its colour sums and its position in the list
        float total[3];
        int32_t item;
    };

    int32_t Build(std::vector<Key>& keys, const std::vector<Tile>& tiles, const std::vector<Sums>& sums,
                  std::size_t first, std::size_t end, int32_t parent, int depth);
    void SearchBlock(int32_t block, const Query& query, Best& best, float& threshold,
                     std::span<const int32_t> excluded) const;
    void QuarterBounds(int32_t block, const Query& query, float* bounds) const;
    void CheapestInBlock(int32_t block, const Query& query, int count, int64_t limit,
                         std::vector<Priced>& out) const;

    std::vector<Node> nodes_;
    std::vector<Block> blocks_;
    std::vector<SubCellColors> colors_;  // by slot: block * 16 + lane
    std::vector<int32_t> slotOfIndex_;   // -1 for indices without a tile
    std::vector<int32_t> nodeOfBlock_;
    std::vector<int64_t> slotPrice_;  // by slot; empty while every price is 0
    std::vector<int64_t> nodePrice_;  // by node: the lowest price below it
    int depth_ = 0;
};

}  // namespace pixadra
