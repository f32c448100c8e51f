#pragma once
// The scaled tiles a band-wise composition keeps between bands. Every tile's bands are known
// before the first band is made, so a tile stays from its first band to its last and is then
// dropped; when the tiles kept pass the budget, those whose next band is farthest away go
// first (and are decoded again when their band comes). So each distinct tile is decoded once
// whenever the tiles that span a band fit the budget; the cache never holds more than the
// budget or the tiles of the band in hand, whichever is more.
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra {

class BandTileCache {
  public:
    // bandsOfTile[t]: the bands tile t is used in, ascending, each once.
    BandTileCache(std::vector<std::vector<int32_t>> bandsOfTile, int64_t budgetBytes);

    const Bitmap* Find(int32_t tile) const;
    void Put(int32_t tile, Bitmap scaled);
    // After band `band`: tiles without a later band go, then the farthest until within budget.
    void BandDone(int32_t band);

    int64_t Bytes() const { return bytes_; }
    int64_t PeakBytes() const { return peakBytes_; }

  private:
    int32_t NextBand(int32_t tile) const;
    void Drop(int32_t tile);

    std::vector<std::vector<int32_t>> bandsOfTile_;
    std::vector<std::size_t> nextUse_;  // per tile: index into its bands of the next band
    std::vector<Bitmap> held_;
    std::set<std::pair<int32_t, int32_t>> byNextBand_;  // (next band, tile) of the tiles held
    int64_t budget_;
    int64_t bytes_ = 0;
    int64_t peakBytes_ = 0;
};

}  // namespace pixadra
