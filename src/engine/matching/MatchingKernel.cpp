/*
 * Finds, for one cell, the eligible tile with the smallest signature distance, with the same
 * answer as a plain double loop while skipping most of its work. The constructor transposes every
 * tile's 48 colour bytes into blocks of 16 tiles and keeps, per block, a 16-bit mask of tiles
 * still under the use limit. Match hides the excluded tiles, converts the cell's colours to float,
 * and searches the blocks on one thread or in contiguous parts on a WorkerTeam. It then restores
 * the masks, places the winner and counts its use. Within a block, the AVX-512 or AVX2 kernel
 * first drops tiles whose float sum is too far above the current best, and only the survivors get
 * the exact double sum.
 */
#include "engine/matching/MatchingKernel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/matching/TilePlacement.h"
#include "support/WorkerTeam.h"
#if defined(__x86_64__)
// GCC 12's AVX-512 header trips the uninitialized-use warnings on its own "undefined" vectors.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
// Defined only on x86-64; elsewhere only the portable kernel is compiled, and the x86 cases drop
// out of the switches.
#define PIXADRA_X86_KERNELS 1
// Each kernel is compiled for its instruction set (GCC and Clang both take the attribute) and
// runs only after a processor check.
#define PIXADRA_AVX512 __attribute__((target("avx512f")))
#define PIXADRA_AVX2 __attribute__((target("avx2")))
#endif

namespace pixadra {
namespace {

constexpr int kLanes = 16;                    // tiles per block
// A block is 768 bytes: byte (k * 3 + channel) * 16 + lane holds that channel of sub-cell k for
// that tile of the block.
constexpr int kBlockBytes = 16 * 3 * kLanes;  // sub-cells x channels x tiles
constexpr int kMinBlocksPerPart = 48;         // below this a second thread costs more than it saves

// A tile with a single-precision sum above best * (1 + kMargin) cannot reach best in double:
// 16 correctly rounded float roots added in float stay within 16 * 2^-24 (about 1e-6) of the
// true sum, and the double sum within 16 * 2^-53 of it, so 4e-6 leaves a wide safety gap.
constexpr double kMargin = 4e-6;

// For best = 1000 the threshold is about 1000.004; tiles whose float sum is above it are dropped
// before any double work.
float Threshold(double best) {
    return static_cast<float>(best * (1.0 + kMargin));
}

// Exact sums of the lanes in `lanes`, added in the plain loop's order.
void ExactPortable(const uint8_t* block, const float* cell, uint32_t lanes, double* sums) {
    // Visits the set lanes lowest first: ctz finds the lowest bit and lanes &= lanes - 1 clears
    // it, so 0b1010 gives lane 1 then lane 3. The sums of unset lanes are left untouched.
    for (; lanes != 0; lanes &= lanes - 1) {
        const int lane = __builtin_ctz(lanes);
        double sum = 0.0;
        for (int k = 0; k < 16; ++k) {
            // p points at the red byte of sub-cell k for this lane, with green and blue 16 and 32
            // bytes further on. The cell's floats hold whole numbers from 0 to 255, so converting
            // them back to int is exact.
            const uint8_t* p = block + k * 3 * kLanes + lane;
            const int dr = p[0] - static_cast<int>(cell[k * 3]);
            const int dg = p[kLanes] - static_cast<int>(cell[k * 3 + 1]);
            const int db = p[2 * kLanes] - static_cast<int>(cell[k * 3 + 2]);
            sum += std::sqrt(static_cast<double>(dr * dr + dg * dg + db * db));
        }
        sums[lane] = sum;
    }
}

#ifdef PIXADRA_X86_KERNELS

// Squared distances of 16 tiles at sub-cell k as floats; every value is an integer below 2^18,
// so the float arithmetic is exact.
PIXADRA_AVX512 inline __m512 Difference512(const uint8_t* p, const float* cell, int k, int ch) {
    // One unaligned 16-byte load takes one channel of sub-cell k for all 16 tiles; the bytes are
    // zero-extended to 32 bits before conversion.
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + ch * kLanes));
    return _mm512_sub_ps(_mm512_cvtepi32_ps(_mm512_cvtepu8_epi32(bytes)), _mm512_set1_ps(cell[k * 3 + ch]));
}

PIXADRA_AVX512 inline __m512 Squares512(const uint8_t* block, const float* cell, int k) {
    const uint8_t* p = block + k * 3 * kLanes;
    const __m512 dr = Difference512(p, cell, k, 0), dg = Difference512(p, cell, k, 1),
                 db = Difference512(p, cell, k, 2);
    return _mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(dr, dr), _mm512_mul_ps(dg, dg)), _mm512_mul_ps(db, db));
}

PIXADRA_AVX512 uint32_t Filter512(const uint8_t* block, const float* cell, float threshold) {
    __m512 sum = _mm512_setzero_ps();
    for (int k = 0; k < 16; ++k) sum = _mm512_add_ps(sum, _mm512_sqrt_ps(Squares512(block, cell, k)));
    // Lanes whose float sum is at most the threshold set their bit. Padding and ineligible lanes
    // are tested too, and Search ANDs the result with the eligible bits.
    return _mm512_cmp_ps_mask(sum, _mm512_set1_ps(threshold), _CMP_LE_OQ);
}

// Computes all 16 lanes in double whatever the mask. The float squares are exact integers, so
// widening them before the root and adding in sub-cell order gives the same double as
// ExactPortable.
PIXADRA_AVX512 void Exact512(const uint8_t* block, const float* cell, uint32_t, double* sums) {
    __m512d low = _mm512_setzero_pd(), high = _mm512_setzero_pd();
    for (int k = 0; k < 16; ++k) {
        const __m512 q = Squares512(block, cell, k);
        const __m256 qLow = _mm512_castps512_ps256(q);
        // The upper eight floats are reached by viewing the vector as doubles, extracting its
        // upper 256 bits and viewing them as floats again.
        const __m256 qHigh = _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(q), 1));
        low = _mm512_add_pd(low, _mm512_sqrt_pd(_mm512_cvtps_pd(qLow)));
        high = _mm512_add_pd(high, _mm512_sqrt_pd(_mm512_cvtps_pd(qHigh)));
    }
    _mm512_storeu_pd(sums, low);
    _mm512_storeu_pd(sums + 8, high);
}

// The same with 8 lanes: `half` 0 takes tiles 0..7 of the block, 1 tiles 8..15.
PIXADRA_AVX2 inline __m256 Difference256(const uint8_t* p, const float* cell, int k, int ch) {
    // Loads only 8 bytes, the 8 tiles of this half.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + ch * kLanes));
    return _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)), _mm256_set1_ps(cell[k * 3 + ch]));
}

PIXADRA_AVX2 inline __m256 Squares256(const uint8_t* block, const float* cell, int k, int half) {
    const uint8_t* p = block + k * 3 * kLanes + half * 8;
    const __m256 dr = Difference256(p, cell, k, 0), dg = Difference256(p, cell, k, 1),
                 db = Difference256(p, cell, k, 2);
    return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(dr, dr), _mm256_mul_ps(dg, dg)), _mm256_mul_ps(db, db));
}

PIXADRA_AVX2 uint32_t Filter256(const uint8_t* block, const float* cell, float threshold) {
    uint32_t mask = 0;
    for (int half = 0; half < 2; ++half) {
        __m256 sum = _mm256_setzero_ps();
        for (int k = 0; k < 16; ++k)
            sum = _mm256_add_ps(sum, _mm256_sqrt_ps(Squares256(block, cell, k, half)));
        const __m256 pass = _mm256_cmp_ps(sum, _mm256_set1_ps(threshold), _CMP_LE_OQ);
        // Each half's 8 compare bits are shifted into lanes 0-7 or 8-15 of the block mask.
        mask |= static_cast<uint32_t>(_mm256_movemask_ps(pass)) << (8 * half);
    }
    return mask;
}

PIXADRA_AVX2 void Exact256(const uint8_t* block, const float* cell, uint32_t lanes, double* sums) {
    for (int half = 0; half < 2; ++half) {
        // A half with no surviving lane is skipped and its sums stay unwritten; Search reads only
        // surviving lanes.
        if (((lanes >> (8 * half)) & 0xFF) == 0) continue;
        __m256d low = _mm256_setzero_pd(), high = _mm256_setzero_pd();
        for (int k = 0; k < 16; ++k) {
            const __m256 q = Squares256(block, cell, k, half);
            // Each 8-float square vector is widened in two 4-double halves: lanes 0-3 into low and
            // 4-7 into high, stored in that order.
            low = _mm256_add_pd(low, _mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(q))));
            high = _mm256_add_pd(high, _mm256_sqrt_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(q, 1))));
        }
        _mm256_storeu_pd(sums + 8 * half, low);
        _mm256_storeu_pd(sums + 8 * half + 4, high);
    }
}

#endif  // PIXADRA_X86_KERNELS

template <MatchingKernel K>
FastTileMatcher::Best Search(const uint8_t* colors, const uint16_t* eligible, const float* cell,
                             int32_t firstBlock, int32_t endBlock) {
    FastTileMatcher::Best best;
    // Only the filtering kernels read the threshold, so the portable instantiation leaves it
    // unused.
    [[maybe_unused]] float threshold = Threshold(best.sum);
    alignas(64) double sums[kLanes];
    for (int32_t b = firstBlock; b < endBlock; ++b) {
        // Tiles that are used up, excluded, missing or padding have no bit here, so a block
        // without eligible tiles costs nothing.
        uint32_t lanes = eligible[b];
        if (lanes == 0) continue;
        const uint8_t* block = colors + static_cast<std::size_t>(b) * kBlockBytes;
#ifdef PIXADRA_X86_KERNELS
        if constexpr (K == MatchingKernel::Avx512) {
            lanes &= Filter512(block, cell, threshold);
            if (lanes == 0) continue;
            Exact512(block, cell, lanes, sums);
        } else if constexpr (K == MatchingKernel::Avx2) {
            lanes &= Filter256(block, cell, threshold);
            if (lanes == 0) continue;
            Exact256(block, cell, lanes, sums);
        } else
#endif
        {
            ExactPortable(block, cell, lanes, sums);
        }
        // Lanes in ascending order and a strict comparison: the lowest index wins a tie.
        for (; lanes != 0; lanes &= lanes - 1) {
            const int lane = __builtin_ctz(lanes);
            if (sums[lane] < best.sum) {
                best.sum = sums[lane];
                best.index = b * kLanes + lane;
                // The threshold tightens with every improvement, so later blocks are filtered
                // against the best sum found so far in this range.
                threshold = Threshold(best.sum);
            }
        }
    }
    return best;
}

// Prefers the widest kernel the processor supports.
MatchingKernel BestKernel() {
    if (MatchingKernelSupported(MatchingKernel::Avx512)) return MatchingKernel::Avx512;
    if (MatchingKernelSupported(MatchingKernel::Avx2)) return MatchingKernel::Avx2;
    return MatchingKernel::Portable;
}

}  // namespace

// Automatic and Portable are always available; the x86 kernels depend on a runtime processor check
// and are unavailable in non-x86 builds.
bool MatchingKernelSupported(MatchingKernel kernel) {
    switch (kernel) {
        case MatchingKernel::Automatic:
        case MatchingKernel::Portable:
            return true;
#ifdef PIXADRA_X86_KERNELS
        case MatchingKernel::Avx2:
            return __builtin_cpu_supports("avx2");
        case MatchingKernel::Avx512:
            return __builtin_cpu_supports("avx512f");
#else
        default:
            return false;
#endif
    }
    return false;
}

FastTileMatcher::FastTileMatcher(LoadedTileList& tiles, TileShape shape, int32_t useLimit, int threads,
                                 MatchingKernel kernel)
    : tiles_(tiles), useLimit_(useLimit) {
    // A requested kernel that this processor lacks falls back to the best supported one instead of
    // failing.
    kernel_ = kernel == MatchingKernel::Automatic || !MatchingKernelSupported(kernel) ? BestKernel() : kernel;
    const std::size_t count = tiles.size();
    // Rounds up: 35 tiles make 3 blocks, and lanes 3-15 of the last block stay zero with no
    // eligible bit.
    blocks_ = static_cast<int32_t>((count + kLanes - 1) / kLanes);
    colors_.assign(static_cast<std::size_t>(blocks_) * kBlockBytes, 0);
    eligible_.assign(static_cast<std::size_t>(blocks_), 0);
    for (std::size_t i = 0; i < count; ++i) {
        const TDataBaseTile* tile = tiles[i].get();
        // A missing tile keeps zero colours and no eligible bit, so it can never be found.
        if (tile == nullptr) continue;
        uint8_t* block = colors_.data() + (i / kLanes) * kBlockBytes;
        const int lane = static_cast<int>(i % kLanes);
        const PackedSignature& signature = tile->Signatures[ShapeIndex(shape)];
        // Signature value k (sub-cell * 3 + channel) goes to byte row k, the layout that the
        // Squares functions and ExactPortable read.
        for (int k = 0; k < 48; ++k) block[k * kLanes + lane] = signature[static_cast<std::size_t>(k)];
        if (tile->UseCount < useLimit) eligible_[i / kLanes] |= static_cast<uint16_t>(1u << lane);
    }

    // Without a thread count, parts are capped at blocks / 48: 200 blocks allow at most 4 parts,
    // and fewer than 96 blocks allow one.
    int parts = threads > 0 ? threads : std::min(WorkerTeam::DefaultParts(), blocks_ / kMinBlocksPerPart);
    // The clamp keeps at least one part even with no tiles and never more parts than blocks, so
    // with any tiles every part gets at least one block.
    parts = std::clamp(parts, 1, std::max(1, blocks_));
    // Gives parts + 1 boundaries from 0 to blocks, computed in 64 bits: 100 blocks in 3 parts
    // start at 0, 33 and 66 and end at 100.
    for (int part = 0; part <= parts; ++part)
        partStart_.push_back(static_cast<int32_t>(static_cast<int64_t>(blocks_) * part / parts));
    // A single part searches on the calling thread, without a team.
    if (parts > 1) team_ = std::make_unique<WorkerTeam>(parts);
}

FastTileMatcher::~FastTileMatcher() = default;

// Re-reads one tile's presence and use count into its eligible bit; out-of-range indices are
// ignored.
void FastTileMatcher::Refresh(int32_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= tiles_.size()) return;
    const TDataBaseTile* tile = tiles_[static_cast<std::size_t>(index)].get();
    uint16_t& bits = eligible_[static_cast<std::size_t>(index / kLanes)];
    const uint16_t bit = static_cast<uint16_t>(1u << (index % kLanes));
    if (tile != nullptr && tile->UseCount < useLimit_) {
        bits |= bit;
    } else {
        bits &= static_cast<uint16_t>(~bit);
    }
}

FastTileMatcher::Best FastTileMatcher::SearchBlocks(const float* cell, int32_t firstBlock,
                                                    int32_t endBlock) const {
    // Picks the instantiation compiled for the kernel chosen at construction.
    switch (kernel_) {
        case MatchingKernel::Avx512:
            return Search<MatchingKernel::Avx512>(colors_.data(), eligible_.data(), cell, firstBlock,
                                                  endBlock);
        case MatchingKernel::Avx2:
            return Search<MatchingKernel::Avx2>(colors_.data(), eligible_.data(), cell, firstBlock, endBlock);
        default:
            return Search<MatchingKernel::Portable>(colors_.data(), eligible_.data(), cell, firstBlock,
                                                    endBlock);
    }
}

void FastTileMatcher::Match(TTile& cell, std::span<const int32_t> excluded) {
    // The excluded tiles leave the search for this cell only: their bits come back afterwards.
    std::vector<std::pair<int32_t, uint16_t>> masked;
    for (int32_t index : excluded) {
        // Indices outside the blocks are ignored, and tiles that are already ineligible are
        // skipped, so nothing has to be restored for them.
        if (index < 0 || index >= blocks_ * kLanes) continue;
        uint16_t& bits = eligible_[static_cast<std::size_t>(index / kLanes)];
        const uint16_t bit = static_cast<uint16_t>(1u << (index % kLanes));
        if ((bits & bit) == 0) continue;
        // Saves the block's whole mask before clearing the bit, so the restore puts back exactly
        // what was there.
        masked.emplace_back(index / kLanes, bits);
        bits &= static_cast<uint16_t>(~bit);
    }
    alignas(64) float colors[48];
    for (int k = 0; k < 16; ++k)
        for (int ch = 0; ch < 3; ++ch)
            colors[k * 3 + ch] = static_cast<float>(cell.Signature[k * 4 + ch] & 0xFF);

    Best best;
    if (!team_) {
        best = SearchBlocks(colors, 0, blocks_);
    } else {
        std::vector<Best> found(static_cast<std::size_t>(team_->Parts()));
        team_->Run(
            [&](int part) { found[part] = SearchBlocks(colors, partStart_[part], partStart_[part + 1]); });
        // Parts cover ascending index ranges: the first part with the smallest sum holds the lowest index.
        for (const Best& candidate : found)
            if (candidate.index >= 0 && candidate.sum < best.sum) best = candidate;
    }

    // Restored in reverse, so a block masked twice gets its first saved bits back.
    for (auto it = masked.rbegin(); it != masked.rend(); ++it)
        eligible_[static_cast<std::size_t>(it->first)] = it->second;
    // Found is cleared first, so a cell with no eligible tile is left with Found false.
    cell.Found = false;
    if (best.index < 0) return;
    TDataBaseTile& tile = *tiles_[static_cast<std::size_t>(best.index)];
    PlaceTileInCell(cell, best.index, tile);
    // The bit is cleared after the masks are restored, so a tile that reaches its limit stays out
    // of later searches.
    if (++tile.UseCount >= useLimit_)
        eligible_[best.index / kLanes] &= static_cast<uint16_t>(~(1u << (best.index % kLanes)));
}

}  // namespace pixadra
