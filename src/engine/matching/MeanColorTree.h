#pragma once
// Tiles organised for an exact nearest-tile search that prunes with the bounds of
// DistanceBounds. A k-d tree over the tiles' 15 colour sums (whole and by quarter), with leaves
// of 16 tiles, applies the box bound to whole groups of tiles and the quarter bound to each tile
// of a leaf; the search visits the nearer group first and stops where the bounds pass the best
// exact distance found. Each split goes across the sum that spreads most: on photographs the
// quarters often differ more than the means, so groups of alike structure stay together.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/matching/DistanceBounds.h"
#include "engine/session/ColorSignature.h"

namespace pixadra {

class MeanColorTree {
  public:
    struct Tile {
        SubCellColors colors;
        int32_t index;        // the tile's index in the loaded tiles
        float detail = 0.0f;  // with the detail metric (see TileDetail)
    };

    using Sums = ColorSums;

    // A cell prepared for searching.
    struct Query {
        std::array<int32_t, 48> colors;
        Sums sums;
        PlanarColors planar;
    };

    struct Best {
        double sum = 10000.0;  // above the largest possible sum, as the plain loop starts (detail: infinity)
        int32_t index = -1;
    };

    // `tiles` in ascending order of index. With `parts` > 1 the build of a large tree is spread
    // over that many threads; the tree is the same. Distances are those of `metric`; with the
    // detail metric a tile's detail is one more coordinate (the root of its weighted value, 0
    // for every cell), so the bounds hold as they are.
    explicit MeanColorTree(const std::vector<Tile>& tiles, int parts = 1, TileMetric metric = {});

    static Query MakeQuery(const SubCellColors& colors);

    // The tile with the smallest exact sum among those not removed and not in `excluded`
    // (ascending indices; ties: the lowest index), with that sum computed exactly as the plain
    // loop does (FindBestTile, or DetailDistance with the detail metric); index -1 when none is
    // left. Safe to call from several threads at once while
    // nothing is removed.
    Best Nearest(const Query& query, std::span<const int32_t> excluded = {}) const;

    // Sums as whole costs for a solver that needs integers: units of 1/65536, so 16 colour
    // distances of at most 441.7 each stay below 2^29 and a total over 10^9 cells fits 64 bits.
    static constexpr double kCostScale = 65536.0;
    static int64_t CostOf(double sum);
    // The detail metric's distances are far larger (48 x 255^2 plus the weighted detail, 5.5
    // million at the weight 12), so its costs are units of 1/256: a pair stays below 2^31 and a
    // total over 10^8 cells below 2^58, as the signature's. The squared differences are whole
    // numbers; only the weighted detail is rounded, and equal distances still cost the same.
    static constexpr double kDetailCostScale = 256.0;
    static double CostScale(TileMetric metric) { return metric.detail ? kDetailCostScale : kCostScale; }
    static int64_t CostOf(double sum, TileMetric metric);

    // A tile's price is added to its cost where Cheapest ranks tiles (0 for every tile until
    // set). `priceByIndex` holds one price >= 0 for each tile index.
    void SetPrices(std::span<const int64_t> priceByIndex);

    struct Priced {
        int64_t value;  // cost + price
        int64_t cost;   // CostOf(the exact sum, the tree's metric)
        int32_t index;
    };
    // The up to `count` tiles not removed whose value is below `limit`, by ascending value and
    // then index, into `out`. Safe from several threads at once while nothing changes.
    void Cheapest(const Query& query, int count, int64_t limit, std::vector<Priced>& out) const;

    // Takes the tile with this index out of all later searches.
    void Remove(int32_t index);

  private:
    static constexpr int kLanes = kBoundLanes;
    static constexpr int kMaxDepth = 60;

    struct Node {
        SumsBox box;         // of its tiles' colour sums
        int32_t left = -1;   // -1 for a leaf
        int32_t right = -1;  // a leaf's block
        int32_t parent = -1;
        int32_t live = 0;         // tiles below that are not removed
        int32_t lowestIndex = 0;  // the lowest tile index below, removed or not
        float lowestDetail = 0.0f;
    };

    struct Block {
        QuarterLanes quarters;
        int32_t index[kLanes];
        float detail[kLanes];
        uint32_t live = 0;  // lanes holding a tile that is not removed
    };

    // A tile while the tree is built: its 15 colour sums (the quarters' [channel][quarter], then
    // the whole red, green and blue; whole numbers up to 16 * 255), its position in the list and
    // its detail.
    // The entries themselves are partitioned, compact and in place, so each level of the build
    // reads memory in order.
    struct Entry {
        std::array<uint16_t, 15> sums;
        int32_t item;
        float detail;
    };
    struct Building {
        const std::vector<Tile>& tiles;
        std::vector<Entry> entries;
        std::vector<int32_t> slotOfItem;
    };

    // Builds the tiles [first, end) as node `id` and the nodes after it (preorder) with the
    // blocks from `blockId` on; returns the subtree's depth. Node and block numbers follow from
    // the sizes alone, so subtrees can be built at once without moving anything.
    int Build(Building& building, std::size_t first, std::size_t end, int32_t parent, int32_t id,
              int32_t blockId, int parts);
    void BuildLeaf(Building& building, std::size_t first, std::size_t end, int32_t id, int32_t blockId);
    void SearchBlock(int32_t block, const Query& query, Best& best, float& threshold,
                     std::span<const int32_t> excluded) const;
    float NodeBound(const Node& node, const Query& query) const;
    void LaneBounds(const Block& block, const Query& query, float* bounds) const;
    double Distance(int32_t block, int lane, const Query& query) const;
    void CheapestInBlock(int32_t block, const Query& query, int count, int64_t limit,
                         std::vector<Priced>& out) const;

    std::vector<Node> nodes_;
    std::vector<Block> blocks_;
    std::vector<PlanarColors> colors_;  // by slot: block * 16 + lane
    std::vector<int32_t> slotOfIndex_;  // -1 for indices without a tile
    std::vector<int32_t> nodeOfBlock_;
    std::vector<int64_t> slotPrice_;  // by slot; empty while every price is 0
    std::vector<int64_t> nodePrice_;  // by node: the lowest price below it
    int depth_ = 0;
    TileMetric metric_;
};

}  // namespace pixadra
