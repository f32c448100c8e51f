#include "engine/matching/MeanColorTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pixadra {
namespace {

// Why the bounds never skip a tile that could win. Colour sums, their differences and squares
// are integers below 2^24, exact in float; a sum of three squares and each root and addition
// may round by 2^-24, which keeps a float bound below 1 + 3e-7 times the real one. The real
// bound is at most the real distance, and the plain loop's double sum of 16 rounded roots is at
// least 1 - 2e-15 times that. A tile is skipped only when its bound exceeds the float threshold,
// which is at least best * (1 + 9.9e-6), so its exact sum exceeds best. With best 0 the
// threshold is 0: a bound above 0 means a sub-cell differs, so the sum is at least 1. The margin
// costs a few needless exact sums, nothing more.
constexpr double kMargin = 1e-5;

float Threshold(double best) {
    return static_cast<float>(best * (1.0 + kMargin));
}

// Whether a group with this bound may hold a tile that beats `best`: a bound equal to the
// threshold can only mean a tie at 0, which the lower index wins.
bool Worth(float bound, int32_t lowestIndex, float threshold, const MeanColorTree::Best& best) {
    return bound < threshold || (bound == threshold && lowestIndex < best.index);
}

int QuarterOf(int k) {  // sub-cell k = column * 4 + row
    return (k / 8) * 2 + (k % 4) / 2;
}

// The plain loop's sum: the 16 colour distances in sub-cell order, each the double root of
// the exact integer sum of squares.
double ExactSum(const SubCellColors& tile, const std::array<int32_t, 48>& cell) {
    double sum = 0.0;
    for (int k = 0; k < 16; ++k) {
        const int dr = tile[k * 3] - cell[k * 3];
        const int dg = tile[k * 3 + 1] - cell[k * 3 + 1];
        const int db = tile[k * 3 + 2] - cell[k * 3 + 2];
        sum += std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
    }
    return sum;
}

// The bound for every tile of a box: the distance from the cell's colour sums to the box.
float BoxBound(const std::array<float, 4>& low, const std::array<float, 4>& high,
               const std::array<float, 4>& cell) {
#if defined(__SSE2__)
    const __m128 q = _mm_load_ps(cell.data());
    const __m128 below = _mm_sub_ps(_mm_load_ps(low.data()), q);
    const __m128 above = _mm_sub_ps(q, _mm_load_ps(high.data()));
    const __m128 gap = _mm_max_ps(_mm_max_ps(below, above), _mm_setzero_ps());
    alignas(16) float squares[4];
    _mm_store_ps(squares, _mm_mul_ps(gap, gap));
    return std::sqrt(squares[0] + squares[1] + squares[2]);
#else
    float squares = 0.0f;
    for (int ch = 0; ch < 3; ++ch) {
        const float gap = std::max({low[ch] - cell[ch], cell[ch] - high[ch], 0.0f});
        squares += gap * gap;
    }
    return std::sqrt(squares);
#endif
}

}  // namespace

SubCellColors SubCellColorsOf(const ColorSignature& signature) {
    SubCellColors colors;
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch)
            colors[k * 3 + ch] = static_cast<uint8_t>(signature[k * 4 + ch] & 0xFF);
    return colors;
}

MeanColorTree::Sums MeanColorTree::SumsOf(const SubCellColors& colors) {
    Sums sums{};
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch) {
            sums.total[ch] += colors[k * 3 + ch];
            sums.quarters[ch * 4 + QuarterOf(k)] += colors[k * 3 + ch];
        }
    return sums;
}

MeanColorTree::Query MeanColorTree::MakeQuery(const SubCellColors& colors) {
    Query query{};
    for (int i = 0; i < 48; ++i) query.colors[i] = colors[i];
    query.sums = SumsOf(colors);
    return query;
}

MeanColorTree::MeanColorTree(const std::vector<Tile>& tiles) {
    if (tiles.empty()) return;
    std::vector<Sums> sums(tiles.size());
    std::vector<Key> keys(tiles.size());
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        sums[i] = SumsOf(tiles[i].colors);
        keys[i] = {{sums[i].total[0], sums[i].total[1], sums[i].total[2]}, static_cast<int32_t>(i)};
    }
    slotOfIndex_.assign(static_cast<std::size_t>(tiles.back().index) + 1, -1);
    const std::size_t blocks = (tiles.size() + kLanes - 1) / kLanes;
    nodes_.reserve(2 * blocks);
    blocks_.reserve(blocks);
    nodeOfBlock_.reserve(blocks);
    colors_.resize(blocks * kLanes);
    Build(keys, tiles, sums, 0, keys.size(), -1, 1);
    // Each level halves the tiles, so 2^31 of them stay below 30 levels.
    if (depth_ > kMaxDepth) throw std::length_error("tile tree deeper than its search stack");
}

int32_t MeanColorTree::Build(std::vector<Key>& keys, const std::vector<Tile>& tiles,
                             const std::vector<Sums>& sums, std::size_t first, std::size_t end,
                             int32_t parent, int depth) {
    const int32_t id = static_cast<int32_t>(nodes_.size());
    nodes_.emplace_back();
    Node node;
    node.parent = parent;
    node.live = static_cast<int32_t>(end - first);
    node.low = node.high = {keys[first].total[0], keys[first].total[1], keys[first].total[2], 0.0f};
    int32_t lowestItem = keys[first].item;
    for (std::size_t i = first; i < end; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            node.low[ch] = std::min(node.low[ch], keys[i].total[ch]);
            node.high[ch] = std::max(node.high[ch], keys[i].total[ch]);
        }
        lowestItem = std::min(lowestItem, keys[i].item);
    }
    node.lowestIndex = tiles[static_cast<std::size_t>(lowestItem)].index;
    depth_ = std::max(depth_, depth);

    if (end - first <= static_cast<std::size_t>(kLanes)) {
        const int32_t blockId = static_cast<int32_t>(blocks_.size());
        Block& block = blocks_.emplace_back();
        std::fill(&block.quarters[0][0], &block.quarters[0][0] + 12 * kLanes, 0.0f);
        std::fill(block.index, block.index + kLanes, -1);
        for (std::size_t lane = 0; lane < end - first; ++lane) {
            const std::size_t t = static_cast<std::size_t>(keys[first + lane].item);
            for (int d = 0; d < 12; ++d) block.quarters[d][lane] = sums[t].quarters[d];
            block.index[lane] = tiles[t].index;
            block.live |= 1u << lane;
            const std::size_t slot = static_cast<std::size_t>(blockId) * kLanes + lane;
            colors_[slot] = tiles[t].colors;
            slotOfIndex_[static_cast<std::size_t>(tiles[t].index)] = static_cast<int32_t>(slot);
        }
        node.right = blockId;
        nodeOfBlock_.push_back(id);
        nodes_[static_cast<std::size_t>(id)] = node;
        return id;
    }

    // Split across the widest channel; the left part gets whole blocks. Equal sums are ordered
    // by index, so that groups of equal tiles split into runs of ascending index.
    int channel = 0;
    for (int ch = 1; ch < 3; ++ch)
        if (node.high[ch] - node.low[ch] > node.high[channel] - node.low[channel]) channel = ch;
    const std::size_t half = ((end - first) / 2 + kLanes - 1) / kLanes * kLanes;
    const std::size_t middle = first + half;
    std::nth_element(keys.begin() + static_cast<std::ptrdiff_t>(first),
                     keys.begin() + static_cast<std::ptrdiff_t>(middle),
                     keys.begin() + static_cast<std::ptrdiff_t>(end), [channel](const Key& a, const Key& b) {
                         if (a.total[channel] != b.total[channel]) return a.total[channel] < b.total[channel];
                         return a.item < b.item;
                     });
    node.left = Build(keys, tiles, sums, first, middle, id, depth + 1);
    node.right = Build(keys, tiles, sums, middle, end, id, depth + 1);
    nodes_[static_cast<std::size_t>(id)] = node;
    return id;
}

void MeanColorTree::QuarterBounds(int32_t blockId, const Query& query, float* bounds) const {
    const Block& block = blocks_[static_cast<std::size_t>(blockId)];
    const std::array<float, 12>& cell = query.sums.quarters;
    // Per tile the quarter bound: the sum over the quarters of the distance of their sums.
#if defined(__SSE2__)
    for (int lane = 0; lane < kLanes; lane += 4) {
        __m128 bound = _mm_setzero_ps();
        for (int q = 0; q < 4; ++q) {
            __m128 squares = _mm_setzero_ps();
            for (int ch = 0; ch < 3; ++ch) {
                const int d = ch * 4 + q;
                const __m128 diff = _mm_sub_ps(_mm_load_ps(&block.quarters[d][lane]), _mm_set1_ps(cell[d]));
                squares = _mm_add_ps(squares, _mm_mul_ps(diff, diff));
            }
            bound = _mm_add_ps(bound, _mm_sqrt_ps(squares));
        }
        _mm_store_ps(bounds + lane, bound);
    }
#else
    for (int lane = 0; lane < kLanes; ++lane) {
        float bound = 0.0f;
        for (int q = 0; q < 4; ++q) {
            float squares = 0.0f;
            for (int ch = 0; ch < 3; ++ch) {
                const float diff = block.quarters[ch * 4 + q][lane] - cell[ch * 4 + q];
                squares += diff * diff;
            }
            bound += std::sqrt(squares);
        }
        bounds[lane] = bound;
    }
#endif
}

void MeanColorTree::SearchBlock(int32_t blockId, const Query& query, Best& best, float& threshold,
                                std::span<const int32_t> excluded) const {
    const Block& block = blocks_[static_cast<std::size_t>(blockId)];
    alignas(16) float bounds[kLanes];
    QuarterBounds(blockId, query, bounds);
    for (uint32_t lanes = block.live; lanes != 0; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const int32_t index = block.index[lane];
        if (!Worth(bounds[lane], index, threshold, best)) continue;
        const double sum = ExactSum(colors_[static_cast<std::size_t>(blockId) * kLanes + lane], query.colors);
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
        Pending near{BoxBound(left.low, left.high, query.sums.total), node.left};
        Pending far{BoxBound(right.low, right.high, query.sums.total), node.right};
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

// The smallest whole cost a tile with this float bound can have. The float bound is below
// 1 + 3e-7 times the real one, which is at most the exact sum, and CostOf rounds by at most a
// half: the result is below every cost the bound allows.
int64_t LowestCost(float bound) {
    return static_cast<int64_t>(
               std::floor(static_cast<double>(bound) * MeanColorTree::kCostScale * (1.0 - 1e-5))) -
           1;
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
    QuarterBounds(blockId, query, bounds);
    for (uint32_t lanes = block.live; lanes != 0; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        const std::size_t slot = static_cast<std::size_t>(blockId) * kLanes + lane;
        const int64_t price = slotPrice_.empty() ? 0 : slotPrice_[slot];
        if (LowestCost(bounds[lane]) + price > Ceiling(out, count, limit)) continue;
        const int64_t cost = CostOf(ExactSum(colors_[slot], query.colors));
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
        return LowestCost(BoxBound(node.low, node.high, query.sums.total)) + price;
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
