// Shrinking to an area, cutting to a tile shape and fitting into a view. Sizes and ratios
// are computed in long double before their truncation or rounding, in the order written.
#include "imaging/Resampling.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "support/Errors.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

struct Rect {
    int64_t left, top, right, bottom;  // right and bottom exclusive
};

// The largest centred area of widthUnit:heightUnit, its sides whole numbers of those units
// along the side that is cut to fit.
Rect ProportionCrop(int64_t W, int64_t H, const ShapeProportion& p) {
    const int64_t wu = p.widthUnit;
    const int64_t hu = p.heightUnit;
    if (hu * W == wu * H) return {0, 0, W, H};
    if (W < (H / hu) * wu) {  // too narrow: full width, centred band of rows
        const int64_t w = (W / wu) * wu;
        const long double n = static_cast<long double>(w) / wu * hu;
        const long double y = (H - n) / 2;
        return {0, Trunc(y), w, Trunc(y + n)};
    }
    const int64_t h = (H / hu) * hu;
    const long double n = static_cast<long double>(h) / hu * wu;
    const long double x = (W - n) / 2;
    return {Trunc(x), 0, Trunc(x + n), h};
}

Rect SquareCrop(int64_t W, int64_t H) {
    if (W < H) {
        const int64_t top = RoundHalfEven(static_cast<long double>(H - W) / 2);
        return {0, top, W, top + W};
    }
    const int64_t left = RoundHalfEven(static_cast<long double>(W - H) / 2);
    return {left, 0, left + H, H};
}

Rect ShapeCrop(int64_t W, int64_t H, TileShape shape) {
    return shape == TileShape::Square ? SquareCrop(W, H) : ProportionCrop(W, H, Proportion(shape));
}

}  // namespace

Bitmap CropBitmap(const Bitmap& source, int left, int top, int width, int height) {
    if (left < 0 || top < 0 || width < 0 || height < 0 || left > source.Width() - width ||
        top > source.Height() - height) {
        throw SizeError("The area of " + std::to_string(width) + " x " + std::to_string(height) +
                        " pixels at " + std::to_string(left) + "/" + std::to_string(top) +
                        " lies outside the picture of " + std::to_string(source.Width()) + " x " +
                        std::to_string(source.Height()) + " pixels");
    }
    Bitmap result(width, height);
    if (width == 0) return result;
    for (int y = 0; y < height; ++y) {
        std::memcpy(result.Row(y), source.Row(top + y) + static_cast<std::size_t>(left) * 3, result.Stride());
    }
    return result;
}

void ReducedSize(int64_t width, int64_t height, int64_t targetArea, int64_t& reducedWidth,
                 int64_t& reducedHeight) {
    const int64_t W = width, H = height;
    const long double area = targetArea > 0 ? static_cast<long double>(targetArea) : 0.0L;
    const int64_t w = Trunc(std::sqrt(static_cast<long double>(W) / H * area));
    const int64_t h = Trunc(static_cast<long double>(H) / W * w);
    // A picture far longer than wide would come out 0 pixels high; one row is its reduction.
    reducedWidth = std::max<int64_t>(w, 1);
    reducedHeight = std::max<int64_t>(h, 1);
}

bool ReduceToArea(Bitmap& bitmap, int64_t targetArea, int64_t minArea) {
    return ReduceToAreaOf(bitmap, bitmap.Width(), bitmap.Height(), targetArea, minArea);
}

bool ReduceToAreaOf(Bitmap& bitmap, int64_t fullWidth, int64_t fullHeight, int64_t targetArea,
                    int64_t minArea) {
    const int64_t W = fullWidth;
    const int64_t H = fullHeight;
    if (W * H < minArea) return false;
    if (W == 0 || H == 0) return true;  // nothing to shrink
    int64_t w = 0, h = 0;
    ReducedSize(W, H, targetArea, w, h);
    if (w < W && h < H) BoxResample(bitmap, bitmap, static_cast<int>(w), static_cast<int>(h));
    return true;
}

namespace {

// Cuts `crop` from the bitmap and brings it to the shape's tile size for targetArea (enlarging
// only with forceSize).
void CutToTileSize(Bitmap& bitmap, const Rect& crop, TileShape shape, int64_t targetArea, bool forceSize) {
    const TilePixels target = MosaicTileSize(std::max<int64_t>(targetArea, 0), shape);
    const int tw = target.width, th = target.height;
    const int cw = static_cast<int>(crop.right - crop.left);
    const int ch = static_cast<int>(crop.bottom - crop.top);
    if (cw != bitmap.Width() || ch != bitmap.Height()) {
        bitmap = CropBitmap(bitmap, static_cast<int>(crop.left), static_cast<int>(crop.top), cw, ch);
    }
    if (cw == tw && ch == th) return;
    if ((tw < cw && th < ch) || forceSize) BoxResample(bitmap, bitmap, tw, th);
}

}  // namespace

bool CropToShape(Bitmap& bitmap, TileShape shape, int64_t targetArea, int64_t minArea, bool forceSize) {
    const int64_t W = bitmap.Width();
    const int64_t H = bitmap.Height();
    if (W * H < minArea) return false;
    CutToTileSize(bitmap, ShapeCrop(W, H, shape), shape, targetArea, forceSize);
    return true;
}

bool CropToShapeAtScale(Bitmap& bitmap, int64_t fullWidth, int64_t fullHeight, int denominator,
                        TileShape shape, int64_t targetArea) {
    const int64_t W = bitmap.Width();
    const int64_t H = bitmap.Height();
    const Rect full = ShapeCrop(fullWidth, fullHeight, shape);
    // Pixel i of the bitmap stands for pixels i * denominator onwards of the full picture.
    const auto scaled = [denominator](int64_t at, int64_t side) {
        return std::min<int64_t>(side, RoundHalfEven(static_cast<long double>(at) / denominator));
    };
    CutToTileSize(bitmap,
                  {scaled(full.left, W), scaled(full.top, H), scaled(full.right, W), scaled(full.bottom, H)},
                  shape, targetArea, true);
    return true;
}

void ShapeCropSize(int64_t width, int64_t height, TileShape shape, int64_t& cropWidth, int64_t& cropHeight) {
    const Rect crop = ShapeCrop(width, height, shape);
    cropWidth = crop.right - crop.left;
    cropHeight = crop.bottom - crop.top;
}

bool ShapeCropIsEmpty(int64_t width, int64_t height) {
    for (TileShape shape : kTileShapes) {
        const Rect crop = ShapeCrop(width, height, shape);
        if (crop.right <= crop.left || crop.bottom <= crop.top) return true;
    }
    return false;
}

bool ResampleTo(Bitmap& bitmap, int width, int height) {
    try {
        BoxResample(bitmap, bitmap, width, height);
        return true;
    } catch (...) {
        return false;
    }
}

bool FitIntoBox(const Bitmap& source, Bitmap& target, int boxWidth, int boxHeight) {
    return FitRowsIntoBox(
        source.Width(), source.Height(), [&source](int y) { return source.Row(y); }, target, boxWidth,
        boxHeight);
}

namespace {

// The fitted size of a W x H picture in the box (kept aspect, never enlarged); false for a
// picture smaller than the box, which is kept as it is.
bool FittedSize(int W, int H, int boxWidth, int boxHeight, int64_t& width, int64_t& height) {
    if (W < boxWidth && H < boxHeight) return false;
    const long double bw = boxWidth;
    const long double bh = boxHeight;
    if (bh > bw / W * H) {
        width = boxWidth;
        height = RoundHalfEven(bw / W * H);
    } else {
        width = RoundHalfEven(bh / H * W);
        height = boxHeight;
    }
    return true;
}

}  // namespace

BoxFitStream::BoxFitStream(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight) {
    try {
        int64_t width = 0, height = 0;
        if (!FittedSize(sourceWidth, sourceHeight, boxWidth, boxHeight, width, height)) {
            copy_ = Bitmap(sourceWidth, sourceHeight);
        } else if (sourceWidth == 0 || sourceHeight == 0) {
            failed_ = true;
        } else {
            resampler_ = std::make_unique<BoxResampleStream>(
                sourceWidth, sourceHeight, static_cast<int>(width), static_cast<int>(height));
        }
    } catch (...) {
        failed_ = true;  // a size of 0, or no memory: Fitted() says false
    }
}

BoxFitStream::~BoxFitStream() = default;

void BoxFitStream::AddRows(const uint8_t* rows, std::size_t stride, int count) {
    if (failed_) return;
    if (resampler_) {
        resampler_->AddRows(rows, stride, count);
        return;
    }
    for (int i = 0; i < count && next_ < copy_.Height(); ++i, ++next_)
        std::memcpy(copy_.Row(next_), rows + static_cast<std::size_t>(i) * stride, copy_.Stride());
}

bool BoxFitStream::Fitted(Bitmap& target) {
    if (failed_) return false;
    try {
        target = resampler_ ? resampler_->Take() : std::move(copy_);
        return true;
    } catch (...) {
        return false;
    }
}

bool FitRowsIntoBox(int W, int H, const SourceRows& rows, Bitmap& target, int boxWidth, int boxHeight) {
    try {
        int64_t width = 0, height = 0;
        if (!FittedSize(W, H, boxWidth, boxHeight, width, height)) {
            Bitmap copy(W, H);
            if (W > 0) {
                for (int y = 0; y < H; ++y) std::memcpy(copy.Row(y), rows(y), copy.Stride());
            }
            target = std::move(copy);
            return true;
        }
        if (W == 0 || H == 0) return false;
        // A size of 0 throws here and leaves the target as it was.
        target = BoxResampleRows(W, H, rows, static_cast<int>(width), static_cast<int>(height));
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace pixadra
