#pragma once
// The cross-fade's pixel work.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging/Bitmap.h"

namespace pixadra {

// The mix for one factor as a table of every pair of bytes, for whole rows.
class BlendTable {
  public:
    explicit BlendTable(long double x);
    // out[i] := (1 - x) * a[i] + x * b[i], rounded half to even; out may be a or b.
    void Mix(const uint8_t* a, const uint8_t* b, uint8_t* out, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) out[i] = table_[a[i] * 256u + b[i]];
    }

  private:
    std::vector<uint8_t> table_;
};

// out := (1 - x) * a + x * b per channel, rounded half to even; b at least as large as a.
// False when b is smaller than a or memory runs out. `out` may be `a` (mixed in place) or `b`.
bool BlendBitmaps(const Bitmap& a, const Bitmap& b, Bitmap& out, long double x);

}  // namespace pixadra
