#include "engine/matching/MeanColorTree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace pixadra {
namespace {

// Why the bounds never skip a tile that could win: a float bound is at most 1 + 1e-6 times the
// tile's distance as the plain loop computes it (see DistanceBounds). A tile is skipped only
// when its bound exceeds the float threshold, which is at least best * (1 + 9.9e-6), so its
// distance exceeds best. With best 0 the threshold is 0: a bound above 0 means a sub-cell
// differs, so the distance is at least 1. The margin costs a few needless exact sums, nothing
// more.
constexpr double kMargin = 1e-5;

float Threshold(double best) {
    return static_cast<float>(best * (1.0 + kMargin));
}

// Whether a group with this bound may hold a tile that beats `best`: a bound equal to the
// threshold can only mean a tie at 0, which the lower index wins.
bool Worth(float bound, int32_t lowestIndex, float threshold, const MeanColorTree::Best& best) {
    return bound < threshold || (bound == threshold && lowestIndex < best.index);
}

constexpr int kSumCount = 15;

// The lanes whose bound is at most `threshold`: the only ones worth a closer look.
uint32_t LanesAtMost(const float* bounds, float threshold) {
#if defined(__SSE2__)
    const __m128 limit = _mm_set1_ps(threshold);
    uint32_t lanes = 0;
    for (int v = 0; v < kBoundLanes / 4; ++v)
        lanes |= static_cast<uint32_t>(_mm_movemask_ps(_mm_cmple_ps(_mm_load_ps(bounds + v * 4), limit)))
                 << (v * 4);
    return lanes;
#else
    uint32_t lanes = 0;
    for (int lane = 0; lane < kBoundLanes; ++lane)
        if (bounds[lane] <= threshold) lanes |= 1u << lane;
    return lanes;
#endif
}

void Widen(SumsBox& box, const ColorSums& sums) {
    for (std::size_t d = 0; d < 12; ++d) {
        box.low.quarters[d] = std::min(box.low.quarters[d], sums.quarters[d]);
        box.high.quarters[d] = std::max(box.high.quarters[d], sums.quarters[d]);
    }
    for (std::size_t d = 0; d < 4; ++d) {
        box.low.total[d] = std::min(box.low.total[d], sums.total[d]);
        box.high.total[d] = std::max(box.high.total[d], sums.total[d]);
    }
}

// Up to this many tiles of a group, evenly spread, tell which sum spreads most.
constexpr std::size_t kSpreadSample = 256;

// A subtree this large is built on a thread of its own when the caller gives more than one
// part: below it, starting the thread costs more than it saves.
constexpr std::size_t kTilesWorthAThread = 8192;

// Leaves hold up to 16 tiles and every left part is whole leaves, so a group of n tiles has
// BlocksFor(n) leaves and, each inner node having two children, 2 BlocksFor(n) - 1 nodes.
std::size_t BlocksFor(std::size_t tiles) {
    return (tiles + kBoundLanes - 1) / kBoundLanes;
}

}  // namespace

MeanColorTree::Query MeanColorTree::MakeQuery(const SubCellColors& colors) {
    Query query{};
    for (int i = 0; i < 48; ++i) query.colors[i] = colors[i];
    query.sums = SumsOf(colors);
    query.planar = PlanarOf(colors);
    return query;
}

MeanColorTree::MeanColorTree(const std::vector<Tile>& tiles, int parts, TileMetric metric) : metric_(metric) {
    if (tiles.empty()) return;
    Building building{tiles, std::vector<Entry>(tiles.size()), std::vector<int32_t>(tiles.size())};
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const ColorSums sums = SumsOf(tiles[i].colors);
        Entry& entry = building.entries[i];
        for (std::size_t d = 0; d < 12; ++d) entry.sums[d] = static_cast<uint16_t>(sums.quarters[d]);
        for (std::size_t d = 0; d < 3; ++d) entry.sums[12 + d] = static_cast<uint16_t>(sums.total[d]);
        entry.item = static_cast<int32_t>(i);
        entry.detail = tiles[i].detail;
    }
    slotOfIndex_.assign(static_cast<std::size_t>(tiles.back().index) + 1, -1);
    const std::size_t blocks = BlocksFor(tiles.size());
    nodes_.resize(2 * blocks - 1);
    blocks_.resize(blocks);
    nodeOfBlock_.resize(blocks);
    colors_.resize(blocks * kLanes);
    depth_ = Build(building, 0, tiles.size(), -1, 0, 0, std::max(parts, 1));
    // The tiles' own data goes to their slots in list order, reading the list only once, in order.
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        const auto slot = static_cast<std::size_t>(building.slotOfItem[i]);
        colors_[slot] = PlanarOf(tiles[i].colors);
        blocks_[slot / kLanes].index[slot % kLanes] = tiles[i].index;
        slotOfIndex_[static_cast<std::size_t>(tiles[i].index)] = static_cast<int32_t>(slot);
    }
    // Each level halves the tiles, so 2^31 of them stay below 30 levels.
    if (depth_ > kMaxDepth) throw std::length_error("tile tree deeper than its search stack");
}

int MeanColorTree::Build(Building& building, std::size_t first, std::size_t end, int32_t parent, int32_t id,
                         int32_t blockId, int parts) {
    nodes_[static_cast<std::size_t>(id)].parent = parent;
    if (end - first <= static_cast<std::size_t>(kLanes)) {
        BuildLeaf(building, first, end, id, blockId);
        return 1;
    }

    // Split across the sum whose values spread most (by their variance in a sample); the left
    // part gets whole blocks. Equal sums are ordered by position, so that groups of equal tiles
    // split into runs of ascending index.
    const std::size_t step = std::max<std::size_t>(1, (end - first) / kSpreadSample);
    // Whole numbers: at most 512 samples of sums up to 4080 keep every figure below 2^43.
    std::array<int64_t, kSumCount> sum{}, squares{};
    int64_t sampled = 0;
    for (std::size_t i = first; i < end; i += step) {
        const Entry& entry = building.entries[i];
        for (std::size_t d = 0; d < kSumCount; ++d) {
            const int64_t v = entry.sums[d];
            sum[d] += v;
            squares[d] += v * v;
        }
        ++sampled;
    }
    std::size_t widest = 0;
    int64_t widestSpread = -1;
    for (std::size_t d = 0; d < kSumCount; ++d) {
        const int64_t spread = squares[d] * sampled - sum[d] * sum[d];
        if (spread > widestSpread) {
            widestSpread = spread;
            widest = d;
        }
    }
    const std::size_t middle = first + ((end - first) / 2 + kLanes - 1) / kLanes * kLanes;
    const auto at = [&](std::size_t i) { return building.entries.begin() + static_cast<std::ptrdiff_t>(i); };
    std::nth_element(at(first), at(middle), at(end), [widest](const Entry& a, const Entry& b) {
        return a.sums[widest] < b.sums[widest] || (a.sums[widest] == b.sums[widest] && a.item < b.item);
    });

    // The left subtree's nodes follow this node, the right subtree's follow the left's.
    const int32_t left = id + 1;
    const int32_t right = left + static_cast<int32_t>(2 * BlocksFor(middle - first) - 1);
    const int32_t rightBlock = blockId + static_cast<int32_t>(BlocksFor(middle - first));
    int leftDepth = 0, rightDepth = 0;
    std::thread other;
    if (parts > 1 && end - first >= kTilesWorthAThread) {
        try {
            other = std::thread(
                [&] { rightDepth = Build(building, middle, end, id, right, rightBlock, parts / 2); });
        } catch (const std::system_error&) {
            // No thread to be had: built here instead.
        }
    }
    leftDepth = Build(building, first, middle, id, left, blockId, other.joinable() ? parts - parts / 2 : 1);
    if (other.joinable())
        other.join();
    else
        rightDepth = Build(building, middle, end, id, right, rightBlock, 1);
    Node& node = nodes_[static_cast<std::size_t>(id)];
    const Node& low = nodes_[static_cast<std::size_t>(left)];
    const Node& high = nodes_[static_cast<std::size_t>(right)];
    node.left = left;
    node.right = right;
    node.live = low.live + high.live;
    node.lowestIndex = std::min(low.lowestIndex, high.lowestIndex);
    node.lowestDetail = std::min(low.lowestDetail, high.lowestDetail);
    node.box = low.box;
    Widen(node.box, high.box.low);
    Widen(node.box, high.box.high);
    return 1 + std::max(leftDepth, rightDepth);
}

void MeanColorTree::BuildLeaf(Building& building, std::size_t first, std::size_t end, int32_t id,
                              int32_t blockId) {
    Block& block = blocks_[static_cast<std::size_t>(blockId)];
    std::fill(&block.quarters.sums[0][0], &block.quarters.sums[0][0] + 12 * kLanes, 0.0f);
    std::fill(block.index, block.index + kLanes, -1);
    std::fill(block.detail, block.detail + kLanes, 0.0f);
    Node& node = nodes_[static_cast<std::size_t>(id)];
    int32_t lowestItem = building.entries[first].item;
    for (std::size_t lane = 0; lane < end - first; ++lane) {
        const Entry& entry = building.entries[first + lane];
        Sums sums{};
        for (std::size_t d = 0; d < 12; ++d) sums.quarters[d] = entry.sums[d];
        for (std::size_t d = 0; d < 3; ++d) sums.total[d] = entry.sums[12 + d];
        if (lane == 0) node.box = {sums, sums};
        Widen(node.box, sums);
        for (std::size_t d = 0; d < 12; ++d) block.quarters.sums[d][lane] = sums.quarters[d];
        block.live |= 1u << lane;
        block.detail[lane] = entry.detail;
        node.lowestDetail = lane == 0 ? block.detail[lane] : std::min(node.lowestDetail, block.detail[lane]);
        lowestItem = std::min(lowestItem, entry.item);
        building.slotOfItem[static_cast<std::size_t>(entry.item)] =
            static_cast<int32_t>(static_cast<std::size_t>(blockId) * kLanes + lane);
    }
    node.lowestIndex = building.tiles[static_cast<std::size_t>(lowestItem)].index;
    node.live = static_cast<int32_t>(end - first);
    node.right = blockId;
    nodeOfBlock_[static_cast<std::size_t>(blockId)] = id;
}

float MeanColorTree::NodeBound(const Node& node, const Query& query) const {
    if (!metric_.detail) return BoxBound(node.box, query.sums);
    return SquaredBoxBound(node.box, query.sums) + static_cast<float>(metric_.weight) * node.lowestDetail;
}

void MeanColorTree::LaneBounds(const Block& block, const Query& query, float* bounds) const {
    if (!metric_.detail) {
        QuarterBounds(block.quarters, query.sums, bounds);
        return;
    }
    SquaredQuarterBounds(block.quarters, query.sums, bounds);
    const auto weight = static_cast<float>(metric_.weight);
    for (int lane = 0; lane < kLanes; ++lane) bounds[lane] += weight * block.detail[lane];
}

// Exactly as the plain loop computes it (ExactDistance, or DetailDistance).
double MeanColorTree::Distance(int32_t blockId, int lane, const Query& query) const {
    const std::size_t slot = static_cast<std::size_t>(blockId) * kLanes + static_cast<std::size_t>(lane);
    if (!metric_.detail)
        return ExactDistanceUpTo(colors_[slot], query.planar, std::numeric_limits<double>::infinity());
    return static_cast<double>(SquaredDifference(colors_[slot], query.planar)) +
           metric_.weight * static_cast<double>(blocks_[static_cast<std::size_t>(blockId)].detail[lane]);
}

void MeanColorTree::SearchBlock(int32_t blockId, const Query& query, Best& best, float& threshold,
                                std::span<const int32_t> excluded) const {
    const Block& block = blocks_[static_cast<std::size_t>(blockId)];
    alignas(16) float bounds[kLanes];
    LaneBounds(block, query, bounds);
    for (uint32_t lanes = block.live & LanesAtMost(bounds, threshold); lanes != 0; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const int32_t index = block.index[lane];
        if (!Worth(bounds[lane], index, threshold, best)) continue;
        const double sum = metric_.detail
                               ? Distance(blockId, lane, query)
                               : ExactDistanceUpTo(colors_[static_cast<std::size_t>(blockId) * kLanes + lane],
                                                   query.planar, best.sum);
        if ((sum < best.sum || (sum == best.sum && index < best.index)) &&
            !std::binary_search(excluded.begin(), excluded.end(), index)) {
            best.sum = sum;
            best.index = index;
            threshold = Threshold(sum);
        }
    }
}

MeanColorTree::Best MeanColorTree::Nearest(const Query& query, std::span<const int32_t> excluded) const {
    Best best;
    // Detail distances have no such ceiling.
    if (metric_.detail) best.sum = std::numeric_limits<double>::infinity();
    if (nodes_.empty() || nodes_[0].live == 0) return best;
    float threshold = Threshold(best.sum);

    struct Pending {
        float bound;
        int32_t node;
    };
    // Each visit of an inner node replaces it by at most two children, so the stack never holds
    // more than depth + 1 entries.
    Pending stack[kMaxDepth + 1];
    int size = 0;
    stack[size++] = {0.0f, 0};
    while (size > 0) {
        const Pending pending = stack[--size];
        const Node& node = nodes_[static_cast<std::size_t>(pending.node)];
        if (node.live == 0 || !Worth(pending.bound, node.lowestIndex, threshold, best)) continue;
        if (node.left < 0) {
            SearchBlock(node.right, query, best, threshold, excluded);
            continue;
        }
        const Node& left = nodes_[static_cast<std::size_t>(node.left)];
        const Node& right = nodes_[static_cast<std::size_t>(node.right)];
        Pending near{NodeBound(left, query), node.left};
        Pending far{NodeBound(right, query), node.right};
        // Nearer bound first; on equal bounds the lower indices first, for ties at 0.
        if (far.bound < near.bound || (far.bound == near.bound && right.lowestIndex < left.lowestIndex))
            std::swap(near, far);
        if (Worth(far.bound, nodes_[static_cast<std::size_t>(far.node)].lowestIndex, threshold, best))
            stack[size++] = far;
        if (Worth(near.bound, nodes_[static_cast<std::size_t>(near.node)].lowestIndex, threshold, best))
            stack[size++] = near;
    }
    return best;
}

void MeanColorTree::Remove(int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= slotOfIndex_.size()) return;
    const int32_t slot = slotOfIndex_[static_cast<std::size_t>(index)];
    if (slot < 0) return;
    Block& block = blocks_[static_cast<std::size_t>(slot / kLanes)];
    const uint32_t bit = 1u << (slot % kLanes);
    if ((block.live & bit) == 0) return;
    block.live &= ~bit;
    for (int32_t node = nodeOfBlock_[static_cast<std::size_t>(slot / kLanes)]; node >= 0;
         node = nodes_[static_cast<std::size_t>(node)].parent)
        --nodes_[static_cast<std::size_t>(node)].live;
}

int64_t MeanColorTree::CostOf(double sum) {
    return std::llround(sum * kCostScale);
}

int64_t MeanColorTree::CostOf(double sum, TileMetric metric) {
    return std::llround(sum * CostScale(metric));
}

void MeanColorTree::SetPrices(std::span<const int64_t> priceByIndex) {
    slotPrice_.assign(colors_.size(), 0);
    for (std::size_t index = 0; index < slotOfIndex_.size() && index < priceByIndex.size(); ++index)
        if (slotOfIndex_[index] >= 0)
            slotPrice_[static_cast<std::size_t>(slotOfIndex_[index])] = priceByIndex[index];
    // Children come after their parent, so a backward pass sees every child before its parent.
    nodePrice_.assign(nodes_.size(), std::numeric_limits<int64_t>::max());
    for (std::size_t id = nodes_.size(); id-- > 0;) {
        const Node& node = nodes_[id];
        if (node.left < 0) {
            const Block& block = blocks_[static_cast<std::size_t>(node.right)];
            for (int lane = 0; lane < kLanes; ++lane)
                if (block.index[lane] >= 0)
                    nodePrice_[id] = std::min(
                        nodePrice_[id], slotPrice_[static_cast<std::size_t>(node.right) * kLanes + lane]);
        } else {
            nodePrice_[id] = std::min(nodePrice_[static_cast<std::size_t>(node.left)],
                                      nodePrice_[static_cast<std::size_t>(node.right)]);
        }
    }
}

namespace {

// The smallest whole cost a tile with this float bound can have. The float bound is at most
// 1 + 1e-6 times the exact sum, and CostOf rounds by at most a half: the result is below every
// cost the bound allows.
int64_t LowestCost(float bound, double scale) {
    return static_cast<int64_t>(std::floor(static_cast<double>(bound) * scale * (1.0 - 1e-5))) - 1;
}

// Whether (value, index) belongs among the `count` best of `out` below `limit`.
bool Admits(const std::vector<MeanColorTree::Priced>& out, int count, int64_t limit, int64_t value,
            int32_t index) {
    if (static_cast<int>(out.size()) < count) return value < limit;
    const MeanColorTree::Priced& last = out.back();
    return value < last.value || (value == last.value && index < last.index);
}

// A group whose lowest possible value is at least this cannot hold an admissible tile.
int64_t Ceiling(const std::vector<MeanColorTree::Priced>& out, int count, int64_t limit) {
    return static_cast<int>(out.size()) < count ? limit - 1 : out.back().value;
}

}  // namespace

void MeanColorTree::CheapestInBlock(int32_t blockId, const Query& query, int count, int64_t limit,
                                    std::vector<Priced>& out) const {
    const Block& block = blocks_[static_cast<std::size_t>(blockId)];
    alignas(16) float bounds[kLanes];
    LaneBounds(block, query, bounds);
    for (uint32_t lanes = block.live; lanes != 0; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const std::size_t slot = static_cast<std::size_t>(blockId) * kLanes + lane;
        const int64_t price = slotPrice_.empty() ? 0 : slotPrice_[slot];
        if (LowestCost(bounds[lane], CostScale(metric_)) + price > Ceiling(out, count, limit)) continue;
        const int64_t cost = CostOf(Distance(blockId, lane, query), metric_);
        const int32_t index = block.index[lane];
        if (!Admits(out, count, limit, cost + price, index)) continue;
        const Priced entry{cost + price, cost, index};
        if (static_cast<int>(out.size()) == count) out.pop_back();
        auto at = std::upper_bound(out.begin(), out.end(), entry, [](const Priced& a, const Priced& b) {
            return a.value < b.value || (a.value == b.value && a.index < b.index);
        });
        out.insert(at, entry);
    }
}

void MeanColorTree::Cheapest(const Query& query, int count, int64_t limit, std::vector<Priced>& out) const {
    out.clear();
    if (count <= 0 || nodes_.empty() || nodes_[0].live == 0) return;
    auto lowest = [&](int32_t id) {
        const Node& node = nodes_[static_cast<std::size_t>(id)];
        const int64_t price = nodePrice_.empty() ? 0 : nodePrice_[static_cast<std::size_t>(id)];
        return LowestCost(NodeBound(node, query), CostScale(metric_)) + price;
    };
    struct Pending {
        int64_t lowest;
        int32_t node;
    };
    Pending stack[kMaxDepth + 1];
    int size = 0;
    stack[size++] = {lowest(0), 0};
    while (size > 0) {
        const Pending pending = stack[--size];
        const Node& node = nodes_[static_cast<std::size_t>(pending.node)];
        if (node.live == 0 || pending.lowest > Ceiling(out, count, limit)) continue;
        if (node.left < 0) {
            CheapestInBlock(node.right, query, count, limit, out);
            continue;
        }
        Pending near{lowest(node.left), node.left};
        Pending far{lowest(node.right), node.right};
        if (far.lowest < near.lowest) std::swap(near, far);
        if (far.lowest <= Ceiling(out, count, limit)) stack[size++] = far;
        if (near.lowest <= Ceiling(out, count, limit)) stack[size++] = near;
    }
}

}  // namespace pixadra
