#pragma once
// Every change of a picture's size: the box resampler and the fitting operations built on it.
#include <cstdint>
#include <functional>
#include <memory>

#include "imaging/Bitmap.h"
#include "imaging/RowConsumer.h"
#include "imaging/TileShape.h"

namespace pixadra {

// Box filter of radius 0.5 to exactly width x height (both >= 1); whole rows, integer arithmetic.
// Shrinking averages the source pixels under each target pixel, weighted by their overlap;
// enlarging repeats them. Source and target may be the same bitmap. Throws SizeError for an
// empty source or a size below 1 (target untouched).
void BoxResample(const Bitmap& source, Bitmap& target, int width, int height);

// Where a picture that is not held as a Bitmap gives its rows: 24-bit row y, valid until the
// next call. Rows are asked for in ascending order, one row at most twice in a row.
using SourceRows = std::function<const uint8_t*(int y)>;
// BoxResample of a picture of sourceWidth x sourceHeight given row by row; the same pixels as
// BoxResample of the whole picture, with the same errors.
Bitmap BoxResampleRows(int sourceWidth, int sourceHeight, const SourceRows& rows, int width, int height);

// False (bitmap untouched) when it has fewer than minArea pixels; else shrinks it, keeping
// its aspect, to about targetArea pixels (never enlarges, never below 1 pixel across) and
// returns true. Resampling errors are thrown.
bool ReduceToArea(Bitmap& bitmap, int64_t targetArea, int64_t minArea);
// The size ReduceToArea aims at for a width x height picture (both at least 1); it shrinks to it
// only when that is smaller on both sides.
void ReducedSize(int64_t width, int64_t height, int64_t targetArea, int64_t& reducedWidth,
                 int64_t& reducedHeight);
// ReduceToArea of a picture decoded smaller than its full fullWidth x fullHeight (a JPEG at a
// reduced scale): the minimum area, the size aimed at and whether to shrink at all follow from
// the full size, so it comes out at the size the full picture would.
bool ReduceToAreaOf(Bitmap& bitmap, int64_t fullWidth, int64_t fullHeight, int64_t targetArea,
                    int64_t minArea);
// Cuts the largest centred area of the shape, then brings it to the shape's tile size for
// targetArea (enlarging only with forceSize). False (untouched) below minArea. Throws
// resampling errors (e.g. a target size of 0).
bool CropToShape(Bitmap& bitmap, TileShape shape, int64_t targetArea, int64_t minArea, bool forceSize);
// CropToShape (forced to the size) of a picture decoded at 1/denominator of its full
// fullWidth x fullHeight: the part cut is the full picture's, its edges on the nearest pixel.
bool CropToShapeAtScale(Bitmap& bitmap, int64_t fullWidth, int64_t fullHeight, int denominator,
                        TileShape shape, int64_t targetArea);
// True when the centred crop of some tile shape of a width x height picture would hold no
// pixel (a picture of 12000 x 2 has no landscape or portrait crop).
bool ShapeCropIsEmpty(int64_t width, int64_t height);
// The size of the centred area of the shape that CropToShape cuts from a width x height picture.
void ShapeCropSize(int64_t width, int64_t height, TileShape shape, int64_t& cropWidth, int64_t& cropHeight);
// BoxResample of a picture whose rows arrive one after another, top to bottom (from a
// composition band by band): the same pixels, without the whole picture in memory.
class BoxResampleStream : public RowConsumer {
  public:
    // Throws SizeError as BoxResample does.
    BoxResampleStream(int sourceWidth, int sourceHeight, int width, int height);
    ~BoxResampleStream() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    // The result once every source row has come; throws PixadraError before.
    Bitmap Take();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// BoxResample of a picture in memory, made a few rows at a time (for a target too large to
// hold): the same pixels, row by row from the top.
class BoxRowResampler {
  public:
    // Throws SizeError as BoxResample does. `source` must outlive the resampler.
    BoxRowResampler(const Bitmap& source, int width, int height);
    ~BoxRowResampler();
    // The next `count` rows of the target.
    void NextRows(uint8_t* rows, std::size_t stride, int count);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// FitRowsIntoBox of rows that arrive one after another; Fitted() gives the same answer and
// pixels once every row has come.
class BoxFitStream : public RowConsumer {
  public:
    BoxFitStream(int sourceWidth, int sourceHeight, int boxWidth, int boxHeight);
    ~BoxFitStream() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    // False (target untouched) when the picture cannot be fitted.
    bool Fitted(Bitmap& target);

  private:
    std::unique_ptr<BoxResampleStream> resampler_;
    Bitmap copy_;  // a picture smaller than the box, kept as it is
    int next_ = 0;
    bool failed_ = false;
};

// Resamples to exactly width x height; false on any error.
bool ResampleTo(Bitmap& bitmap, int width, int height);
// Fits source into a box (keeping aspect, never enlarging) into target; false leaves target untouched.
bool FitIntoBox(const Bitmap& source, Bitmap& target, int boxWidth, int boxHeight);
// FitIntoBox of a picture given row by row; the same pixels and the same answer.
bool FitRowsIntoBox(int sourceWidth, int sourceHeight, const SourceRows& rows, Bitmap& target, int boxWidth,
                    int boxHeight);
// The rectangle of width x height at (left, top), copied pixel for pixel. Throws SizeError
// when it does not lie inside the source.
Bitmap CropBitmap(const Bitmap& source, int left, int top, int width, int height);

// Each block of blockWidth x blockHeight takes the colour of its top-left pixel; blocks
// below 1 act as 1.
void Pixelate(Bitmap& bitmap, int blockWidth, int blockHeight);

}  // namespace pixadra
