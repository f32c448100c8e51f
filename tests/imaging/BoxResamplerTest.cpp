/*
 * Checks BoxResample against a brute-force reference built from per-axis box weights, against
 * hand-worked one-row cases, and for uniform colour, in-place use, bad sizes and very tall
 * columns. The row-wise forms must reproduce the whole-picture result byte for byte:
 * BoxResampleRows, which pulls rows through a callback; BoxResampleStream, which is pushed bands
 * of rows; BoxRowResampler, which hands out target rows in batches; and the box-fitting pair.
 * RowFeeder serves source rows through one reused buffer and fails the test if rows are asked for
 * out of ascending order or more than twice in a row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "imaging/Resampling.h"
#include "support/Errors.h"
#include "support/Rounding.h"

namespace pixadra {
namespace {

// Every one of the ByteCount bytes gets an independent value in 0..255 from the caller's
// generator, so a fixed seed gives the same pictures on every run.
Bitmap RandomBitmap(int width, int height, std::mt19937& random) {
    Bitmap bitmap(width, height);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::size_t i = 0; i < bitmap.ByteCount(); ++i)
        bitmap.Data()[i] = static_cast<uint8_t>(byte(random));
    return bitmap;
}

// Weight of source pixel i in target pixel t along an axis of N source and n target pixels,
// straight from the definition: the overlap of [t*N/n, (t+1)*N/n) with [i, i+1) in units of
// 1/n when shrinking; the pixel under the target pixel's centre otherwise.
int64_t AxisWeight(int64_t N, int64_t n, int64_t t, int64_t i) {
    // When enlarging or keeping the size, this takes the source pixel under the target centre,
    // floor((t + 0.5) * N / n). For N=2, n=5: t=0 gives 2/10=0, t=1 gives 6/10=0, t=2 gives
    // 10/10=1, which yields the EnlargingRepeats row 7,7,200,200,200. At the same size it gives i
    // == t.
    if (n >= N) return i == ((2 * t + 1) * N) / (2 * n) ? 1 : 0;
    // Lengths are scaled by n so they stay integers. For N=3, n=2, t=0: i=0 gives
    // min(3,2)-max(0,0)=2, i=1 gives min(3,4)-max(0,2)=1, i=2 goes negative and is clamped to 0. A
    // target pixel's weights add up to N.
    return std::max<int64_t>(0, std::min((t + 1) * N, (i + 1) * n) - std::max(t * N, i * n));
}

Bitmap ReferenceResample(const Bitmap& source, int width, int height) {
    const int W = source.Width(), H = source.Height();
    // The weights along a shrinking axis sum to that axis's source size, and along any other axis
    // to 1. Dividing by their product turns the weighted sum into a mean.
    const long double total = static_cast<long double>(width >= W ? 1 : W) * (height >= H ? 1 : H);
    Bitmap result(width, height);
    for (int ty = 0; ty < height; ++ty)
        for (int tx = 0; tx < width; ++tx)
            for (int c = 0; c < 3; ++c) {
                int64_t sum = 0;
                for (int y = 0; y < H; ++y)
                    for (int x = 0; x < W; ++x)
                        sum += source.Row(y)[3 * x + c] * AxisWeight(W, width, tx, x) *
                               AxisWeight(H, height, ty, y);
                // Halves round to even, so 10 and 11 average to 10.5 and give 10, while 11 and 12
                // give 11.5 and round to 12.
                result.Row(ty)[3 * tx + c] = static_cast<uint8_t>(RoundHalfEven(sum / total));
            }
    return result;
}

TEST(BoxResample, MatchesTheDefinitionOnRandomSizes) {
    std::mt19937 random(20240611);
    // Sides of 1..19 are drawn separately for each axis, so one round can shrink one axis while it
    // enlarges or keeps the other.
    std::uniform_int_distribution<int> side(1, 19);
    for (int round = 0; round < 400; ++round) {
        const Bitmap source = RandomBitmap(side(random), side(random), random);
        const int width = side(random), height = side(random);
        Bitmap target;
        BoxResample(source, target, width, height);
        ASSERT_EQ(target, ReferenceResample(source, width, height))
            << source.Width() << "x" << source.Height() << " -> " << width << "x" << height;
    }
}

struct RowCase {
    const char* name;
    std::vector<int> source;  // grey values of a one-row picture
    int width;
    std::vector<int> expected;
};

class BoxResampleRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(BoxResampleRow, GivesTheExpectedGreys) {
    const RowCase& c = GetParam();
    Bitmap source(static_cast<int>(c.source.size()), 1);
    // Each grey value fills all three bytes of its pixel, so every channel is expected to come out
    // the same.
    for (std::size_t i = 0; i < c.source.size(); ++i) std::fill_n(source.Data() + 3 * i, 3, c.source[i]);
    Bitmap target;
    BoxResample(source, target, c.width, 1);
    ASSERT_EQ(target.Width(), c.width);
    for (int x = 0; x < c.width; ++x) {
        for (int k = 0; k < 3; ++k) EXPECT_EQ(target.Row(0)[3 * x + k], c.expected[x]) << "pixel " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoxResampleRow,
    ::testing::Values(RowCase{"HalvingAveragesPairs", {10, 20, 30, 50, 0, 255}, 3, {15, 40, 128}},
                      RowCase{"HalfRoundsToEven", {10, 11, 11, 12}, 2, {10, 12}},
                      // 3 -> 2: weights 2,1 and 1,2 over 3.
                      RowCase{"ThirdsWeighByOverlap", {0, 90, 255}, 2, {30, 200}},
                      RowCase{"EnlargingRepeats", {7, 200}, 5, {7, 7, 200, 200, 200}},
                      RowCase{"SameSizeCopies", {1, 2, 3}, 3, {1, 2, 3}},
                      RowCase{"ToOnePixelAveragesAll", {0, 0, 0, 255}, 1, {64}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(BoxResample, KeepsAUniformColourAtEverySize) {
    Bitmap source(997, 13);
    source.Fill(201, 17, 99);
    // 500x13 keeps the height and 5x100 shrinks the width while it enlarges the height; a uniform
    // source must stay exact through each mixed case.
    for (const auto& [w, h] : {std::pair{1, 1}, {3, 2}, {500, 13}, {996, 12}, {2000, 40}, {5, 100}}) {
        Bitmap target;
        BoxResample(source, target, w, h);
        Bitmap expected(w, h);
        expected.Fill(201, 17, 99);
        EXPECT_EQ(target, expected) << w << "x" << h;
    }
}

TEST(BoxResample, WorksInPlace) {
    std::mt19937 random(7);
    Bitmap bitmap = RandomBitmap(31, 17, random);
    Bitmap expected;
    BoxResample(bitmap, expected, 12, 40);
    // Passing one bitmap as both source and target must match the separate-target result. Results
    // may not be written over source pixels that are still to be read.
    BoxResample(bitmap, bitmap, 12, 40);
    EXPECT_EQ(bitmap, expected);
}

TEST(BoxResample, RefusesEmptySizes) {
    Bitmap source(4, 4), target(2, 2);
    target.Fill(1, 2, 3);
    const Bitmap before = target;
    EXPECT_THROW(BoxResample(source, target, 0, 3), SizeError);
    EXPECT_THROW(BoxResample(source, target, 3, -1), SizeError);
    EXPECT_THROW(BoxResample(Bitmap(), target, 3, 3), SizeError);
    // None of the three refusals (zero width, negative height, empty source) may touch the target.
    EXPECT_EQ(target, before);
}

// A column of 16843010 values of 255 sums past 2^32; the sums must not wrap.
TEST(BoxResample, TallPicturesDoNotOverflowTheColumnSums) {
    Bitmap source(1, 16843010);
    source.Fill(255, 255, 255);
    Bitmap target;
    // Each of the two target rows averages 8421505 source rows, and their sum of 2147483775 is
    // past 2^31 as well.
    BoxResample(source, target, 1, 2);
    Bitmap expected(1, 2);
    expected.Fill(255, 255, 255);
    EXPECT_EQ(target, expected);
}

TEST(ResampleTo, ReportsFailureAndKeepsTheBitmap) {
    Bitmap bitmap(5, 5);
    bitmap.Fill(9, 8, 7);
    const Bitmap before = bitmap;
    // Unlike BoxResample, ResampleTo reports a bad size by returning false, and the bitmap stays
    // as it was.
    EXPECT_FALSE(ResampleTo(bitmap, 0, 5));
    EXPECT_EQ(bitmap, before);
    EXPECT_TRUE(ResampleTo(bitmap, 10, 1));
    EXPECT_EQ(bitmap.Width(), 10);
    EXPECT_EQ(bitmap.Height(), 1);
}

// Gives a picture's rows through one buffer that the next call overwrites, and checks the
// order the row-by-row resampler promises: ascending, a row at most twice in a row.
class RowFeeder {
  public:
    // The buffer holds one stride and is overwritten on every call, so a resampler that keeps an
    // earlier row pointer reads the wrong pixels and fails the comparison.
    explicit RowFeeder(const Bitmap& picture) : picture_(picture), buffer_(picture.Stride()) {}
    SourceRows Rows() {
        return [this](int y) -> const uint8_t* {
            EXPECT_GE(y, last_) << "rows asked for out of order";
            // repeats_ is 0 on the first ask for a row and 1 on the second; a third ask makes it 2
            // and fails.
            repeats_ = y == last_ ? repeats_ + 1 : 0;
            EXPECT_LE(repeats_, 1) << "row " << y << " asked for three times";
            last_ = y;
            std::copy_n(picture_.Row(y), picture_.Stride(), buffer_.begin());
            return buffer_.data();
        };
    }

  private:
    const Bitmap& picture_;
    std::vector<uint8_t> buffer_;
    // Starting at -1 lets row 0 be the first row asked for.
    int last_ = -1;
    int repeats_ = 0;
};

TEST(BoxResampleRows, GivesThePixelsOfTheWholePictureResampler) {
    std::mt19937 random(17);
    struct Case {
        int W, H, width, height;
    };
    const Case cases[] = {{40, 30, 7, 5},       {40, 30, 40, 30},  {40, 30, 80, 60}, {40, 30, 13, 45},
                          {1, 1, 3, 2},         {300, 2, 299, 1},  {5, 900, 2, 300}, {97, 89, 96, 88},
                          {600, 400, 237, 158}, {17, 1000, 17, 3}, {1000, 17, 3, 17}};
    for (const Case& c : cases) {
        const Bitmap source = RandomBitmap(c.W, c.H, random);
        Bitmap expected;
        BoxResample(source, expected, c.width, c.height);
        RowFeeder feeder(source);
        EXPECT_EQ(BoxResampleRows(c.W, c.H, feeder.Rows(), c.width, c.height), expected)
            << c.W << "x" << c.H << " to " << c.width << "x" << c.height;
        // Source rows pushed in bands of 7, and target rows pulled 5 at a time.
        BoxResampleStream stream(c.W, c.H, c.width, c.height);
        // The last band is short when 7 does not divide the height; for H=30 the bands are 7, 7,
        // 7, 7 and 2.
        for (int y = 0; y < c.H; y += 7) stream.AddRows(source.Row(y), source.Stride(), std::min(7, c.H - y));
        EXPECT_EQ(stream.Take(), expected)
            << "pushed " << c.W << "x" << c.H << " to " << c.width << "x" << c.height;
        BoxRowResampler pulled(source, c.width, c.height);
        Bitmap rows(c.width, c.height);
        // The batches of 5 end with a short one too; for height 88, the last batch is 3 rows.
        for (int y = 0; y < c.height; y += 5)
            pulled.NextRows(rows.Row(y), rows.Stride(), std::min(5, c.height - y));
        EXPECT_EQ(rows, expected) << "pulled " << c.W << "x" << c.H << " to " << c.width << "x" << c.height;
    }
    RowFeeder feeder(RandomBitmap(4, 4, random));
    // One feeder serves both calls, so each size must be refused before any row is read, or its
    // order check would complain.
    EXPECT_THROW(BoxResampleRows(4, 4, feeder.Rows(), 0, 3), SizeError);
    EXPECT_THROW(BoxResampleRows(0, 4, feeder.Rows(), 3, 3), SizeError);
}

TEST(BoxResampleRows, FitsIntoABoxAsTheWholePictureDoes) {
    std::mt19937 random(23);
    struct Case {
        int W, H, boxWidth, boxHeight;
    };
    const Case cases[] = {{224, 168, 100, 80},  {224, 168, 237, 317}, {224, 168, 1000, 1000},
                          {224, 168, 224, 168}, {2000, 30, 237, 317}, {30, 2000, 237, 317},
                          {224, 168, 0, 0},     {224, 168, 1, 1}};
    for (const Case& c : cases) {
        const Bitmap source = RandomBitmap(c.W, c.H, random);
        // Both targets start as 1x1, so the test also covers what each function does with its
        // target when fitting fails, as it may for the 0x0 box.
        Bitmap expected(1, 1), fitted(1, 1);
        const bool fits = FitIntoBox(source, expected, c.boxWidth, c.boxHeight);
        RowFeeder feeder(source);
        EXPECT_EQ(FitRowsIntoBox(c.W, c.H, feeder.Rows(), fitted, c.boxWidth, c.boxHeight), fits)
            << c.W << "x" << c.H << " into " << c.boxWidth << "x" << c.boxHeight;
        EXPECT_EQ(fitted, expected) << c.W << "x" << c.H << " into " << c.boxWidth << "x" << c.boxHeight;
        BoxFitStream stream(c.W, c.H, c.boxWidth, c.boxHeight);
        for (int y = 0; y < c.H; y += 11)
            stream.AddRows(source.Row(y), source.Stride(), std::min(11, c.H - y));
        Bitmap streamed(1, 1);
        EXPECT_EQ(stream.Fitted(streamed), fits) << "pushed " << c.W << "x" << c.H;
        EXPECT_EQ(streamed, expected)
            << "pushed " << c.W << "x" << c.H << " into " << c.boxWidth << "x" << c.boxHeight;
    }
}

}  // namespace
}  // namespace pixadra
