// The box resampler: a box filter of radius 0.5 applied separately along each axis.
// Along an axis that shrinks, target pixel t covers the source interval [t*N/n, (t+1)*N/n)
// and each source pixel contributes by the length of its overlap with it; measured in units
// of 1/n these overlaps are integers that sum to N, so the average is an exact fraction.
// Along an axis that keeps or grows its size, each target pixel repeats the source pixel
// under its centre. The two passes multiply their integer weights, and the final quotient
// is rounded half to even once, so the result does not depend on the order of the passes.
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "imaging/Resampling.h"
#include "imaging/RowSums.h"
#include "support/Errors.h"

namespace pixadra {
namespace {

// Which source pixels make up each target pixel along one axis, and with what weight.
struct AxisWeights {
    std::vector<int32_t> first;     // per target index: first contributing source index
    std::vector<uint32_t> start;    // per target index + 1: range in `weights`
    std::vector<uint32_t> weights;  // consecutive source indices from `first`
    uint64_t total = 1;             // the weights of every target index sum to this

    bool Nearest() const { return total == 1; }
    uint32_t Count(int t) const { return start[t + 1] - start[t]; }
};

AxisWeights MakeAxisWeights(int sourceSize, int targetSize) {
    AxisWeights axis;
    const int64_t N = sourceSize;
    const int64_t n = targetSize;
    axis.first.resize(static_cast<std::size_t>(n));
    axis.start.resize(static_cast<std::size_t>(n) + 1);
    if (n >= N) {
        // Repeat the pixel under the target pixel's centre (t + 1/2) * N / n.
        axis.weights.assign(static_cast<std::size_t>(n), 1);
        for (int64_t t = 0; t < n; ++t) {
            axis.first[t] = static_cast<int32_t>((2 * t + 1) * N / (2 * n));
            axis.start[t] = static_cast<uint32_t>(t);
        }
        axis.start[n] = static_cast<uint32_t>(n);
        axis.total = 1;
        return axis;
    }
    axis.weights.reserve(static_cast<std::size_t>(n + N));
    for (int64_t t = 0; t < n; ++t) {
        const int64_t from = t * N;
        const int64_t to = from + N;
        const int64_t firstSource = from / n;
        const int64_t lastSource = (to - 1) / n;
        axis.first[t] = static_cast<int32_t>(firstSource);
        axis.start[t] = static_cast<uint32_t>(axis.weights.size());
        for (int64_t i = firstSource; i <= lastSource; ++i) {
            const int64_t overlap = std::min(to, (i + 1) * n) - std::max(from, i * n);
            axis.weights.push_back(static_cast<uint32_t>(overlap));
        }
    }
    axis.start[n] = static_cast<uint32_t>(axis.weights.size());
    axis.total = static_cast<uint64_t>(N);
    return axis;
}

// Rounds sum / divisor half to even. Sums stay below 2^40, so the double estimate of the
// quotient is off by at most one and the remainder corrects it exactly.
class RoundedDivider {
  public:
    explicit RoundedDivider(uint64_t divisor)
        : divisor_(static_cast<int64_t>(divisor)), inverse_(1.0 / static_cast<double>(divisor)) {}

    uint8_t operator()(uint64_t sum) const {
        int64_t q = static_cast<int64_t>(static_cast<double>(sum) * inverse_);
        int64_t r = static_cast<int64_t>(sum) - q * divisor_;
        while (r < 0) --q, r += divisor_;
        while (r >= divisor_) ++q, r -= divisor_;
        if (2 * r > divisor_ || (2 * r == divisor_ && (q & 1) != 0)) ++q;
        return static_cast<uint8_t>(q);
    }

  private:
    int64_t divisor_;
    double inverse_;
};

// Blocks of a fixed 16 bytes let the compiler turn the body into vector instructions.
template <typename Acc>
void AddWeightedRow(Acc* __restrict sums, const uint8_t* __restrict row, std::size_t count, uint32_t weight) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) sums[i + k] += static_cast<Acc>(row[i + k]) * weight;
    }
    for (; i < count; ++i) sums[i] += static_cast<Acc>(row[i]) * weight;
}

// Rows that lie wholly inside a target row all carry the same weight; they are first added
// up in 16 bits, which is far cheaper than a multiplication per byte, and multiplied once
// when the partial sums are folded in.
template <typename Acc>
void FoldPartialSums(Acc* __restrict sums, uint16_t* __restrict partial, std::size_t count, uint32_t weight) {
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        for (std::size_t k = 0; k < 16; ++k) {
            sums[i + k] += static_cast<Acc>(partial[i + k]) * weight;
            partial[i + k] = 0;
        }
    }
    for (; i < count; ++i) {
        sums[i] += static_cast<Acc>(partial[i]) * weight;
        partial[i] = 0;
    }
}

// One target row from a source row (uint8_t) or a row of vertical sums, along the x axis.
template <typename In>
void ReduceRow(const In* in, uint8_t* out, const AxisWeights& xAxis, const RoundedDivider& divide,
               int width) {
    const uint32_t* weights = xAxis.weights.data();
    for (int tx = 0; tx < width; ++tx) {
        const In* p = in + static_cast<std::size_t>(xAxis.first[tx]) * 3;
        const uint32_t* w = weights + xAxis.start[tx];
        const uint32_t count = xAxis.Count(tx);
        uint64_t b = 0, g = 0, r = 0;
        for (uint32_t k = 0; k < count; ++k, p += 3) {
            b += static_cast<uint64_t>(p[0]) * w[k];
            g += static_cast<uint64_t>(p[1]) * w[k];
            r += static_cast<uint64_t>(p[2]) * w[k];
        }
        out[0] = divide(b);
        out[1] = divide(g);
        out[2] = divide(r);
        out += 3;
    }
}

void PickRow(const uint8_t* in, uint8_t* out, const AxisWeights& xAxis, int width) {
    for (int tx = 0; tx < width; ++tx, out += 3) {
        const uint8_t* p = in + static_cast<std::size_t>(xAxis.first[tx]) * 3;
        out[0] = p[0];
        out[1] = p[1];
        out[2] = p[2];
    }
}

// `sourceRow(y)` gives source row y; rows are asked for in ascending order, one row at most
// twice in a row, and each is used up before the next is asked for.
template <typename Acc, typename SourceRow>
void ResampleRows(const SourceRow& sourceRow, std::size_t sourceStride, Bitmap& target,
                  const AxisWeights& xAxis, const AxisWeights& yAxis) {
    const int width = target.Width();
    const int height = target.Height();
    const RoundedDivider divide(xAxis.total * yAxis.total);
    std::vector<Acc> sums(yAxis.Nearest() ? 0 : sourceStride);
    std::vector<uint16_t> partial(yAxis.Nearest() ? 0 : sourceStride);
    // The weight of a source row wholly inside a target row: its height, n units of 1/n.
    const uint32_t fullWeight = static_cast<uint32_t>(height);
    for (int ty = 0; ty < height; ++ty) {
        uint8_t* out = target.Row(ty);
        const int firstRow = yAxis.first[ty];
        if (yAxis.Nearest()) {
            if (ty > 0 && yAxis.first[ty - 1] == firstRow) {
                std::memcpy(out, target.Row(ty - 1), target.Stride());
            } else if (xAxis.Nearest()) {
                PickRow(sourceRow(firstRow), out, xAxis, width);
            } else {
                ReduceRow(sourceRow(firstRow), out, xAxis, divide, width);
            }
            continue;
        }
        std::fill(sums.begin(), sums.end(), Acc{0});
        const uint32_t* w = yAxis.weights.data() + yAxis.start[ty];
        const uint32_t count = yAxis.Count(ty);
        int pending = 0;
        for (uint32_t k = 0; k < count; ++k) {
            const uint8_t* row = sourceRow(firstRow + static_cast<int>(k));
            if (w[k] != fullWeight) {
                AddWeightedRow(sums.data(), row, sourceStride, w[k]);
                continue;
            }
            AddRowTo16(partial.data(), row, sourceStride);
            if (++pending == kRowsPer16BitSum) {
                FoldPartialSums(sums.data(), partial.data(), sourceStride, fullWeight);
                pending = 0;
            }
        }
        if (pending > 0) FoldPartialSums(sums.data(), partial.data(), sourceStride, fullWeight);
        ReduceRow(sums.data(), out, xAxis, divide, width);
    }
}

template <typename SourceRow>
Bitmap ResampleFromRows(int sourceWidth, int sourceHeight, const SourceRow& sourceRow, int width,
                        int height) {
    const AxisWeights xAxis = MakeAxisWeights(sourceWidth, width);
    const AxisWeights yAxis = MakeAxisWeights(sourceHeight, height);
    const std::size_t sourceStride = static_cast<std::size_t>(sourceWidth) * 3;
    Bitmap result(width, height);
    // A column of vertical sums reaches 255 * source height.
    if (255 * yAxis.total <= std::numeric_limits<uint32_t>::max()) {
        ResampleRows<uint32_t>(sourceRow, sourceStride, result, xAxis, yAxis);
    } else {
        ResampleRows<uint64_t>(sourceRow, sourceStride, result, xAxis, yAxis);
    }
    return result;
}

void CheckResampleSizes(int sourceWidth, int sourceHeight, int width, int height) {
    if (width < 1 || height < 1) {
        throw SizeError("Cannot resample a picture to " + std::to_string(width) + " x " +
                        std::to_string(height) + " pixels");
    }
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        throw SizeError("Cannot resample an empty picture of " + std::to_string(sourceWidth) + " x " +
                        std::to_string(sourceHeight) + " pixels");
    }
}

}  // namespace

void BoxResample(const Bitmap& source, Bitmap& target, int width, int height) {
    CheckResampleSizes(source.Width(), source.Height(), width, height);
    if (width == source.Width() && height == source.Height()) {
        if (&source != &target) target = source;
        return;
    }
    // Built apart so that source and target may be the same bitmap.
    target = ResampleFromRows(
        source.Width(), source.Height(), [&source](int y) { return source.Row(y); }, width, height);
}

struct BoxResampleStream::State {
    State(int fromWidth, int fromHeight, int width, int height)
        : xAxis(MakeAxisWeights(fromWidth, width)),
          yAxis(MakeAxisWeights(fromHeight, height)),
          divide(xAxis.total * yAxis.total),
          target(width, height),
          sourceHeight(fromHeight),
          stride(static_cast<std::size_t>(fromWidth) * 3) {
        if (!yAxis.Nearest()) {
            sums[0].assign(stride, 0);
            sums[1].assign(stride, 0);
        }
    }

    // One source row, in order. Shrinking, a source row lies under at most two target rows
    // (the current one and the next); the integer sums are those of the pull resampler.
    void Add(const uint8_t* row) {
        const int ys = nextSource++;
        const int height = target.Height(), width = target.Width();
        if (yAxis.Nearest()) {
            for (; nextTarget < height && yAxis.first[nextTarget] == ys; ++nextTarget) {
                if (xAxis.Nearest()) {
                    PickRow(row, target.Row(nextTarget), xAxis, width);
                } else {
                    ReduceRow(row, target.Row(nextTarget), xAxis, divide, width);
                }
            }
            return;
        }
        for (int k = 0; k < 2 && nextTarget + k < height; ++k) {
            const int t = nextTarget + k;
            const int first = yAxis.first[t];
            if (ys < first || ys >= first + static_cast<int>(yAxis.Count(t))) continue;
            AddWeightedRow(sums[k].data(), row, stride, yAxis.weights[yAxis.start[t] + (ys - first)]);
        }
        while (nextTarget < height &&
               ys == yAxis.first[nextTarget] + static_cast<int>(yAxis.Count(nextTarget)) - 1) {
            ReduceRow(sums[0].data(), target.Row(nextTarget), xAxis, divide, width);
            std::swap(sums[0], sums[1]);
            std::fill(sums[1].begin(), sums[1].end(), uint64_t{0});
            ++nextTarget;
        }
    }

    AxisWeights xAxis, yAxis;
    RoundedDivider divide;
    Bitmap target;
    int sourceHeight;
    std::size_t stride;
    std::vector<uint64_t> sums[2];
    int nextSource = 0;
    int nextTarget = 0;
};

BoxResampleStream::BoxResampleStream(int sourceWidth, int sourceHeight, int width, int height) {
    CheckResampleSizes(sourceWidth, sourceHeight, width, height);
    state_ = std::make_unique<State>(sourceWidth, sourceHeight, width, height);
}

BoxResampleStream::~BoxResampleStream() = default;

void BoxResampleStream::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    if (count > state_->sourceHeight - state_->nextSource)
        throw PixadraError("More rows than the picture has");
    for (int i = 0; i < count; ++i) state_->Add(rows + static_cast<std::size_t>(i) * stride);
}

Bitmap BoxResampleStream::Take() {
    if (state_->nextSource != state_->sourceHeight) throw PixadraError("Rows of the picture are missing");
    return std::move(state_->target);
}

struct BoxRowResampler::State {
    State(const Bitmap& from, int toWidth, int toHeight)
        : source(from),
          xAxis(MakeAxisWeights(from.Width(), toWidth)),
          yAxis(MakeAxisWeights(from.Height(), toHeight)),
          divide(xAxis.total * yAxis.total),
          width(toWidth),
          height(toHeight),
          sums(yAxis.Nearest() ? 0 : from.Stride()),
          previous(static_cast<std::size_t>(toWidth) * 3) {}

    // Target row ty into `out`, as ResampleRows makes it.
    void Row(int ty, uint8_t* out) {
        const int firstRow = yAxis.first[ty];
        if (yAxis.Nearest()) {
            if (firstRow == previousFirst) {
                std::memcpy(out, previous.data(), previous.size());
                return;
            }
            if (xAxis.Nearest()) {
                PickRow(source.Row(firstRow), out, xAxis, width);
            } else {
                ReduceRow(source.Row(firstRow), out, xAxis, divide, width);
            }
            std::memcpy(previous.data(), out, previous.size());
            previousFirst = firstRow;
            return;
        }
        std::fill(sums.begin(), sums.end(), uint64_t{0});
        const uint32_t* w = yAxis.weights.data() + yAxis.start[ty];
        for (uint32_t k = 0; k < yAxis.Count(ty); ++k)
            AddWeightedRow(sums.data(), source.Row(firstRow + static_cast<int>(k)), source.Stride(), w[k]);
        ReduceRow(sums.data(), out, xAxis, divide, width);
    }

    const Bitmap& source;
    AxisWeights xAxis, yAxis;
    RoundedDivider divide;
    int width, height;
    std::vector<uint64_t> sums;
    std::vector<uint8_t> previous;  // the last row picked, which the next may repeat
    int previousFirst = -1;
    int next = 0;
};

BoxRowResampler::BoxRowResampler(const Bitmap& source, int width, int height) {
    CheckResampleSizes(source.Width(), source.Height(), width, height);
    state_ = std::make_unique<State>(source, width, height);
}

BoxRowResampler::~BoxRowResampler() = default;

void BoxRowResampler::NextRows(uint8_t* rows, std::size_t stride, int count) {
    if (count > state_->height - state_->next) throw PixadraError("More rows than the resampled picture has");
    for (int i = 0; i < count; ++i) state_->Row(state_->next++, rows + static_cast<std::size_t>(i) * stride);
}

Bitmap BoxResampleRows(int sourceWidth, int sourceHeight, const SourceRows& rows, int width, int height) {
    CheckResampleSizes(sourceWidth, sourceHeight, width, height);
    if (width == sourceWidth && height == sourceHeight) {
        Bitmap copy(width, height);
        for (int y = 0; y < height; ++y) std::memcpy(copy.Row(y), rows(y), copy.Stride());
        return copy;
    }
    return ResampleFromRows(sourceWidth, sourceHeight, rows, width, height);
}

}  // namespace pixadra
