#include "engine/matching/UseAuction.h"

#include <algorithm>
#include <array>
#include <functional>
#include <limits>
#include <stdexcept>

namespace pixadra {
namespace {

constexpr int64_t kNone = std::numeric_limits<int64_t>::max() / 4;  // no such use
constexpr int64_t kBidsPerCheckpoint = 4096;
constexpr int64_t kEpsilonFactor = 8;  // epsilon shrinks by this from phase to phase
constexpr std::size_t kShortlist = 4;  // tiles a cell remembers from its last pass over its row

// The uses of one tile of one kind, a min-heap by price.
class Uses {
  public:
    struct Use {
        int64_t price;
        int32_t holder;  // -1 while free
    };

    void Fill(std::size_t count, int64_t price) { heap_.assign(count, {price, -1}); }
    bool Empty() const { return heap_.empty(); }
    int64_t Cheapest() const { return heap_.empty() ? kNone : heap_[0].price; }
    int64_t Second() const {
        if (heap_.size() < 2) return kNone;
        if (heap_.size() == 2) return heap_[1].price;
        return std::min(heap_[1].price, heap_[2].price);
    }
    // The cheapest use goes to `bidder` at `price`; returns the bidder it had (-1 when free).
    int32_t Take(int32_t bidder, int64_t price) {
        std::pop_heap(heap_.begin(), heap_.end(), Later);
        const int32_t previous = heap_.back().holder;
        heap_.back() = {price, bidder};
        std::push_heap(heap_.begin(), heap_.end(), Later);
        return previous;
    }
    // Frees the uses whose holder `release(holder, price)` says so.
    template <typename Decide>
    void Release(Decide release) {
        for (Use& use : heap_)
            if (use.holder >= 0 && release(use.holder, use.price)) use.holder = -1;
    }
    template <typename Visit>
    void ForHolders(Visit visit) const {
        for (const Use& use : heap_)
            if (use.holder >= 0) visit(use.holder);
    }

  private:
    static bool Later(const Use& a, const Use& b) { return a.price > b.price; }
    std::vector<Use> heap_;
};

// The lowest price over the tiles' free-to-skip uses, for the stand-in bidders: a tree of
// minima over the tiles, ties to the lower tile.
class LowestPrices {
  public:
    explicit LowestPrices(std::size_t tiles) {
        while (leaves_ < tiles) leaves_ *= 2;
        nodes_.assign(2 * leaves_, {kNone, -1});
    }
    void Set(std::size_t tile, int64_t price) {
        std::size_t i = leaves_ + tile;
        nodes_[i] = {price, static_cast<int32_t>(tile)};
        for (i /= 2; i >= 1; i /= 2) nodes_[i] = Lower(nodes_[2 * i], nodes_[2 * i + 1]);
    }
    int32_t LowestTile() const { return nodes_[1].tile; }
    // The lowest price over all tiles but `tile`.
    int64_t LowestBut(std::size_t tile) const {
        int64_t lowest = kNone;
        for (std::size_t i = leaves_ + tile; i > 1; i /= 2) lowest = std::min(lowest, nodes_[i ^ 1].price);
        return lowest;
    }

  private:
    struct Entry {
        int64_t price;
        int32_t tile;
    };
    static Entry Lower(const Entry& a, const Entry& b) { return b.price < a.price ? b : a; }
    std::size_t leaves_ = 1;
    std::vector<Entry> nodes_;
};

class Auction {
  public:
    Auction(const UseAuctionProblem& problem, const std::function<void(double)>& checkpoint)
        : problem_(problem),
          checkpoint_(checkpoint),
          tiles_(static_cast<std::size_t>(problem.tiles)),
          columns_(tiles_ + (problem.cellsWithoutTile > 0 ? 1 : 0)),
          required_(columns_),
          optional_(columns_),
          lowest_(columns_, kNone),
          stand_in_(tiles_),
          shortlists_(static_cast<std::size_t>(problem.cells)) {
        const int64_t cells = problem.cells;
        int64_t uses = 0, maxCost = 0;
        for (std::size_t t = 0; t < tiles_; ++t) uses += std::min<int64_t>(problem.uses[t], cells);
        for (const int32_t cost : problem.costs) maxCost = std::max<int64_t>(maxCost, cost);
        const int64_t objects = uses + problem.cellsWithoutTile;
        if (objects < cells) throw std::logic_error("the tiles' uses cannot take the cells");
        bidders_ = objects;  // the cells and a stand-in for each use no cell needs
        scale_ = bidders_ + 1;
        for (std::size_t t = 0; t < tiles_; ++t) {
            const int64_t all = std::min<int64_t>(problem.uses[t], cells);
            const int64_t must = std::min<int64_t>(problem.required[t], all);
            required_[t].Fill(static_cast<std::size_t>(must), 0);
            optional_[t].Fill(static_cast<std::size_t>(all - must), 0);
        }
        if (columns_ > tiles_) optional_[tiles_].Fill(static_cast<std::size_t>(problem.cellsWithoutTile), 0);
        for (std::size_t c = 0; c < columns_; ++c) Refresh(c);
        epsilon_ = std::max<int64_t>(1, (maxCost + 1) * scale_ / kEpsilonFactor);
        for (int64_t e = epsilon_; e > 1; e = std::max<int64_t>(1, e / kEpsilonFactor)) ++expectedPhases_;
    }

    UseAuctionResult Run() {
        UseAuctionResult result;
        const std::size_t cells = static_cast<std::size_t>(problem_.cells);
        std::vector<int32_t> waiting;
        for (;;) {
            ++result.phases;
            if (checkpoint_) checkpoint_(static_cast<double>(result.phases - 1) / (expectedPhases_ + 1));
            waiting.clear();
            if (result.phases == 1) {
                for (int64_t bidder = bidders_; bidder-- > 0;)
                    waiting.push_back(static_cast<int32_t>(bidder));
            } else {
                ReleaseUnsettled(waiting);
            }
            while (!waiting.empty()) {
                const int32_t bidder = waiting.back();
                waiting.pop_back();
                const int32_t outbid =
                    static_cast<std::size_t>(bidder) < cells ? CellBids(bidder) : StandInBids(bidder);
                if (outbid >= 0) waiting.push_back(outbid);
                if (++result.bids % kBidsPerCheckpoint == 0 && checkpoint_) {
                    const double phaseShare =
                        1.0 - static_cast<double>(waiting.size()) / static_cast<double>(bidders_);
                    checkpoint_((result.phases - 1 + phaseShare) / (expectedPhases_ + 1));
                }
            }
            if (epsilon_ == 1) break;
            epsilon_ = std::max<int64_t>(1, epsilon_ / kEpsilonFactor);
        }
        result.tileOfCell.assign(cells, -1);
        for (std::size_t t = 0; t < tiles_; ++t) {
            auto place = [&](int32_t holder) {
                if (static_cast<std::size_t>(holder) >= cells) return;
                result.tileOfCell[static_cast<std::size_t>(holder)] = static_cast<int32_t>(t);
                result.total += problem_.costs[static_cast<std::size_t>(holder) * tiles_ + t];
            };
            required_[t].ForHolders(place);
            optional_[t].ForHolders(place);
        }
        return result;
    }

  private:
    // At a smaller epsilon, the bidders whose use is no longer within epsilon of their best give
    // it up (free, at its price); the others keep it, as no price has fallen since they bid.
    void ReleaseUnsettled(std::vector<int32_t>& waiting) {
        const int64_t cells = problem_.cells;
        for (std::size_t column = 0; column < columns_; ++column) {
            for (Uses* uses : {&required_[column], &optional_[column]}) {
                uses->Release([&](int32_t holder, int64_t price) {
                    const int64_t cost =
                        holder >= cells || column >= tiles_
                            ? 0
                            : static_cast<int64_t>(
                                  problem_.costs[static_cast<std::size_t>(holder) * tiles_ + column]) *
                                  scale_;
                    const int64_t best = holder < cells ? BestValue(holder) : StandInBest();
                    if (cost + price <= best + epsilon_) return false;
                    waiting.push_back(holder);
                    return true;
                });
            }
        }
        std::sort(waiting.begin(), waiting.end(), std::greater<>());
    }

    int64_t BestValue(int32_t cell) {
        int64_t best = kNone, next = kNone;
        std::size_t chosen = 0;
        BestTiles(cell, best, next, chosen);
        return columns_ > tiles_ ? std::min(best, lowest_[tiles_]) : best;
    }

    int64_t StandInBest() const {
        return optional_[static_cast<std::size_t>(stand_in_.LowestTile())].Cheapest();
    }

    void Refresh(std::size_t column) {
        lowest_[column] = std::min(required_[column].Cheapest(), optional_[column].Cheapest());
        if (column < tiles_ && bidders_ > problem_.cells) stand_in_.Set(column, optional_[column].Cheapest());
    }

    // A cell's best value over the tiles and a next value no higher than its second best. Prices
    // only ever rise, so while the best of the few tiles that led at the cell's last pass over its
    // row stays at the least value the other tiles had then, it is still the best, and that bound
    // may stand for the next value: the raise can only come out smaller, which keeps the cell
    // within epsilon of its best choice. Otherwise the cell passes over its row again.
    void BestTiles(int32_t cell, int64_t& best, int64_t& next, std::size_t& chosen) {
        const int32_t* row = problem_.costs.data() + static_cast<std::size_t>(cell) * tiles_;
        Shortlist& list = shortlists_[static_cast<std::size_t>(cell)];
        best = kNone;
        next = kNone;
        chosen = 0;
        if (list.bound < kNone) {
            for (const int32_t t : list.tiles) {
                const int64_t value =
                    static_cast<int64_t>(row[t]) * scale_ + lowest_[static_cast<std::size_t>(t)];
                if (value < best || (value == best && static_cast<std::size_t>(t) < chosen)) {
                    next = best;
                    best = value;
                    chosen = static_cast<std::size_t>(t);
                } else if (value < next) {
                    next = value;
                }
            }
            if (best <= list.bound) {
                next = std::min(next, list.bound);
                return;
            }
        }
        // A pass over the whole row, keeping the best few in order.
        std::array<int64_t, kShortlist + 1> values;
        std::array<int32_t, kShortlist + 1> tiles;
        values.fill(kNone);
        tiles.fill(-1);
        for (std::size_t t = 0; t < tiles_; ++t) {
            const int64_t value = static_cast<int64_t>(row[t]) * scale_ + lowest_[t];
            if (value >= values[kShortlist]) continue;
            std::size_t at = kShortlist;
            while (at > 0 && values[at - 1] > value) {
                values[at] = values[at - 1];
                tiles[at] = tiles[at - 1];
                --at;
            }
            values[at] = value;
            tiles[at] = static_cast<int32_t>(t);
        }
        best = values[0];
        next = values[1];
        chosen = static_cast<std::size_t>(tiles[0]);
        if (tiles_ > kShortlist) {
            std::copy_n(tiles.begin(), kShortlist, list.tiles.begin());
            list.bound = values[kShortlist];
        }
    }

    // A cell bids for the cheapest use of its best tile (or of "no tile"); returns the bidder it outbid.
    int32_t CellBids(int32_t cell) {
        const int32_t* row = problem_.costs.data() + static_cast<std::size_t>(cell) * tiles_;
        int64_t best = kNone, next = kNone;
        std::size_t chosen = 0;
        BestTiles(cell, best, next, chosen);
        if (columns_ > tiles_) {
            const int64_t value = lowest_[tiles_];
            if (value < best) {
                next = best;
                best = value;
                chosen = tiles_;
            } else if (value < next) {
                next = value;
            }
        }
        const int64_t cost = chosen < tiles_ ? static_cast<int64_t>(row[chosen]) * scale_ : 0;
        Uses& requiredUses = required_[chosen];
        Uses& optionalUses = optional_[chosen];
        const bool fromRequired = requiredUses.Cheapest() <= optionalUses.Cheapest();
        Uses& taken = fromRequired ? requiredUses : optionalUses;
        const int64_t second = fromRequired ? std::min(requiredUses.Second(), optionalUses.Cheapest())
                                            : std::min(optionalUses.Second(), requiredUses.Cheapest());
        if (second < kNone) next = std::min(next, cost + second);
        const int64_t raise = next >= kNone ? epsilon_ : next - best + epsilon_;
        const int32_t outbid = taken.Take(cell, taken.Cheapest() + raise);
        Refresh(chosen);
        return outbid;
    }

    // A stand-in takes the cheapest optional use of any tile, at cost 0.
    int32_t StandInBids(int32_t bidder) {
        const std::size_t chosen = static_cast<std::size_t>(stand_in_.LowestTile());
        Uses& uses = optional_[chosen];
        const int64_t best = uses.Cheapest();
        const int64_t next = std::min(uses.Second(), stand_in_.LowestBut(chosen));
        const int64_t raise = next >= kNone ? epsilon_ : next - best + epsilon_;
        const int32_t outbid = uses.Take(bidder, best + raise);
        Refresh(chosen);
        return outbid;
    }

    const UseAuctionProblem& problem_;
    const std::function<void(double)>& checkpoint_;
    std::size_t tiles_;
    std::size_t columns_;  // the tiles and, where cells stay without tile, "no tile"
    std::vector<Uses> required_, optional_;
    std::vector<int64_t> lowest_;  // per column: its cheapest use
    LowestPrices stand_in_;
    struct Shortlist {
        std::array<int32_t, kShortlist> tiles{};
        int64_t bound = kNone;  // no value of another tile lay below this at the last pass
    };
    std::vector<Shortlist> shortlists_;  // per cell
    int64_t bidders_ = 0;
    int64_t scale_ = 1;
    int64_t epsilon_ = 1;
    int expectedPhases_ = 1;
};

}  // namespace

UseAuctionResult SolveByUseAuction(const UseAuctionProblem& problem,
                                   const std::function<void(double)>& checkpoint) {
    if (problem.cells == 0) return {};
    return Auction(problem, checkpoint).Run();
}

}  // namespace pixadra
