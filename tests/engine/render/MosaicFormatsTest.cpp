// The mosaic in every format, made band by band: the pixels against the cell-by-cell
// composition, the headers' print resolution, BigTIFF, killed renders and the cross-fade.
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/MosaicFixtures.h"
#include "engine/crossfade/BandCrossFade.h"
#include "engine/crossfade/CrossFade.h"
#include "engine/crossfade/LosslessCopy.h"
#include "engine/render/BandComposition.h"
#include "engine/render/RenderJob.h"
#include "imaging/BmpWriter.h"
#include "imaging/MosaicFormat.h"
#include "imaging/MosaicReader.h"
#include "imaging/PictureLoader.h"
#include "imaging/Resampling.h"
#include "imaging/TiffRowWriter.h"
#include "imaging/deepzoom/DeepZoomReader.h"
#include "reference/Composition.h"
#include "support/ByteOrder.h"
#include "support/FileSystem.h"
#include "support/PathNames.h"

namespace pixadra {
namespace {

// Decoded with the format's own library, not with the program's readers.
Bitmap DecodeWithLibpng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_BGR;
    Bitmap picture(static_cast<int>(image.width), static_cast<int>(image.height));
    if (!png_image_finish_read(&image, nullptr, picture.Data(), 0, nullptr)) return {};
    return picture;
}

Bitmap DecodeWithLibtiff(const std::string& path) {
    TIFF* tiff = TIFFOpen(path.c_str(), "r");
    if (tiff == nullptr) return {};
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint32_t> raster(std::size_t{width} * height);
    Bitmap picture(static_cast<int>(width), static_cast<int>(height));
    if (TIFFReadRGBAImageOriented(tiff, width, height, raster.data(), ORIENTATION_TOPLEFT, 0) != 1)
        picture = {};
    for (uint32_t y = 0; !picture.Empty() && y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t p = raster[std::size_t{y} * width + x];
            uint8_t* out = picture.Row(static_cast<int>(y)) + x * 3;
            out[0] = static_cast<uint8_t>(TIFFGetB(p));
            out[1] = static_cast<uint8_t>(TIFFGetG(p));
            out[2] = static_cast<uint8_t>(TIFFGetR(p));
        }
    TIFFClose(tiff);
    return picture;
}

Bitmap Decode(const std::string& path) {
    switch (MosaicFormatOf(path)) {
        case MosaicFormat::Png:
            return DecodeWithLibpng(path);
        case MosaicFormat::Tiff:
            return DecodeWithLibtiff(path);
        default:
            break;
    }
    Bitmap picture;
    EXPECT_TRUE(LoadPicture(path, picture, nullptr, kLargestPictureCeiling)) << path;
    return picture;
}

uint32_t GetBE32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}
uint16_t GetBE16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

double Psnr(const Bitmap& a, const Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return 0;
    double squares = 0;
    for (std::size_t i = 0; i < a.ByteCount(); ++i) {
        const double d = static_cast<double>(a.Data()[i]) - b.Data()[i];
        squares += d * d;
    }
    if (squares == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (squares / static_cast<double>(a.ByteCount())));
}

struct ShapeCase {
    TileShape shape;
    int64_t area;
    int columns, rows;
};
// 325 x 275 pixels for the square: padded BMP rows, TIFF tiles cut at both edges, a last band
// of one tile row.
const ShapeCase kShapes[] = {{TileShape::Landscape, 28 * 21, 7, 5},
                             {TileShape::Portrait, 30 * 40, 9, 4},
                             {TileShape::Square, 25 * 25, 13, 11}};

class MosaicFormatsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Tiles like small photographs: smooth shading with some texture, so that a JPEG has
        // something to lose, and sharp edges between the tiles of the mosaic.
        for (int t = 0; t < 4; ++t) {
            Bitmap picture(120 + 40 * t, 90 + 20 * t);
            for (int y = 0; y < picture.Height(); ++y)
                for (int x = 0; x < picture.Width(); ++x) {
                    uint8_t* p = picture.Row(y) + x * 3;
                    p[0] = static_cast<uint8_t>(120 + 90 * std::sin(x / (9.0 + t) + t));
                    p[1] = static_cast<uint8_t>(60 * t + y / 2);
                    p[2] =
                        static_cast<uint8_t>(128 + 100 * std::cos((x + y) / 13.0) * std::sin(y / (7.0 + t)));
                }
            offsets.push_back(testing::AppendPictureTile(folder.File("tiles"), picture,
                                                         testing::UniformSignature({0, 0, 0}), "x"));
        }
        const int64_t end = FileSize(folder.File("tiles.dat"));
        for (std::size_t t = 0; t < offsets.size(); ++t)
            sizes.push_back(
                static_cast<int32_t>((t + 1 < offsets.size() ? offsets[t + 1] : end) - offsets[t]));
        Bitmap input(160, 120);
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 160; ++x) {
                uint8_t* p = input.Row(y) + x * 3;
                p[0] = static_cast<uint8_t>(x);
                p[1] = static_cast<uint8_t>(y * 2);
                p[2] = static_cast<uint8_t>(x + y);
            }
        SaveBitmapAsBmp(input, folder.File("input.bmp"));
    }

    // Cell (c, r) gets tile (c + 2 r) % 5, where 4 means no tile.
    void FillGrid(int columns, int rows) {
        grid = testing::EmptyGrid(columns, rows);
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                const int t = (c + 2 * r) % 5;
                if (t < 4) testing::PlaceTile(grid, c, r, "tiles", offsets[t], sizes[t]);
            }
    }

    // The cell-by-cell composition's file and its pixels.
    std::vector<uint8_t> OracleBytes(const ShapeCase& c) {
        FillGrid(c.columns, c.rows);
        CreatePicture(session, grid, folder.File("oracle.bmp"), c.area, c.shape, folder.Path(), {},
                      {.threads = 1, .decodeEveryCell = true});
        return ReadWholeFile(folder.File("oracle.bmp"));
    }

    // The grid composed band by band into a file of the path's format.
    BandStatistics WriteInBands(const ShapeCase& c, const std::string& path,
                                const MosaicWriterOptions& options = {}, const BandOptions& bands = {}) {
        FillGrid(c.columns, c.rows);
        const TilePixels tile = MosaicTileSize(c.area, c.shape);
        auto writer = OpenMosaicWriter(MosaicFormatOf(path), path, int64_t{c.columns} * tile.width,
                                       int64_t{c.rows} * tile.height, options);
        const BandStatistics statistics =
            ComposeMosaicInBands(session, grid, c.area, c.shape, folder.Path(), {writer.get()}, {}, bands);
        writer->Publish();
        return statistics;
    }

    // A render request for the input picture from the tiles.
    RenderRequest Request(const std::string& output) {
        RenderRequest request;
        request.inputPath = folder.File("input.bmp");
        request.outputPath = folder.File(output);
        request.databaseFolder = folder.Path();
        request.databaseNames = {"tiles"};
        request.tileCount = 48;
        request.tileWidth = 28;
        request.tileHeight = 21;
        request.useLimit = 100;
        request.seed = 3;
        request.availableMemory = [] { return int64_t{1} << 40; };
        request.losslessCopyFolder = cache.Path();
        return request;
    }

    // The files in a folder and its subfolders.
    std::set<std::string> Entries(const std::string& path) const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            if (entry.is_regular_file()) names.insert(std::filesystem::relative(entry.path(), path).string());
        return names;
    }

    testing::TestSession session;
    CellGrid grid;  // the cells with the tiles they show
    testing::ScriptedDialogs dialogs{session.messages};
    testing::TempFolder folder;
    testing::TempFolder cache;
    std::vector<int32_t> offsets, sizes;
};

TEST_F(MosaicFormatsTest, BandsGiveTheCellByCellBmpByteForByte) {
    for (const ShapeCase& c : kShapes) {
        const std::vector<uint8_t> expected = OracleBytes(c);
        struct Run {
            int threads;
            int64_t cacheBytes;
        };
        // A cache of one byte keeps nothing between bands: tiles are decoded again, same pixels.
        for (const Run run : {Run{1, kDefaultTileCacheBytes}, Run{3, kDefaultTileCacheBytes}, Run{2, 1}}) {
            const BandStatistics statistics = WriteInBands(
                c, folder.File("bands.bmp"), {}, {.threads = run.threads, .tileCacheBytes = run.cacheBytes});
            EXPECT_EQ(ReadWholeFile(folder.File("bands.bmp")), expected)
                << "shape " << c.shape << ", " << run.threads << " threads, cache " << run.cacheBytes;
            EXPECT_EQ(statistics.distinctTiles, 4);
            if (run.cacheBytes == 1) {
                EXPECT_EQ(statistics.decodedTiles, int64_t{4} * statistics.bands) << "shape " << c.shape;
            } else {
                EXPECT_EQ(statistics.decodedTiles, 4) << "each distinct tile decoded once";
            }
        }
    }
}

TEST_F(MosaicFormatsTest, PngAndTiffAreTheBmpPixelsAndJpegIsClose) {
    for (const ShapeCase& c : kShapes) {
        OracleBytes(c);
        const Bitmap expected = testing::ReadMosaic(folder.File("oracle.bmp"));
        for (const std::string name : {"m.png", "m.TIF", "m.tiff", "m.jpg"}) {
            WriteInBands(c, folder.File(name));
            const Bitmap decoded = Decode(folder.File(name));
            if (MosaicFormatOf(name) == MosaicFormat::Jpeg) {
                EXPECT_GE(Psnr(decoded, expected), 36) << name << " shape " << c.shape;
            } else {
                EXPECT_TRUE(decoded == expected) << name << " shape " << c.shape;
            }
        }
    }
}

TEST_F(MosaicFormatsTest, PrintResolutionIsInEveryHeader) {
    const ShapeCase& c = kShapes[0];
    for (const int dpi : {0, 300}) {
        for (const std::string name : {"r.bmp", "r.png", "r.tif", "r.jpg"}) {
            const std::string path = folder.File(name);
            WriteInBands(c, path, {.dpi = dpi});
            const std::vector<uint8_t> bytes = ReadWholeFile(path);
            const std::string text(bytes.begin(), bytes.end());
            SCOPED_TRACE(name + " at " + std::to_string(dpi) + " dpi");
            switch (MosaicFormatOf(name)) {
                case MosaicFormat::Bmp:  // 300 / 0.0254 = 11811.02 pixels per metre
                    EXPECT_EQ(GetLE32(bytes.data() + 38), dpi == 0 ? 3780u : 11811u);
                    EXPECT_EQ(GetLE32(bytes.data() + 42), dpi == 0 ? 3780u : 11811u);
                    break;
                case MosaicFormat::Png: {
                    const std::size_t at = text.find("pHYs");
                    ASSERT_EQ(at == std::string::npos, dpi == 0);
                    if (dpi != 0) {
                        EXPECT_EQ(GetBE32(bytes.data() + at + 4), 11811u);
                        EXPECT_EQ(GetBE32(bytes.data() + at + 8), 11811u);
                        EXPECT_EQ(bytes[at + 12], 1);  // per metre
                    }
                    break;
                }
                case MosaicFormat::Jpeg:  // JFIF: units, then X and Y density
                    ASSERT_EQ(text.substr(6, 5), std::string("JFIF\0", 5));
                    EXPECT_EQ(bytes[13], dpi == 0 ? 0 : 1);
                    EXPECT_EQ(GetBE16(bytes.data() + 14), dpi == 0 ? 1 : 300);
                    EXPECT_EQ(GetBE16(bytes.data() + 16), dpi == 0 ? 1 : 300);
                    break;
                default: {
                    TIFF* tiff = TIFFOpen(path.c_str(), "r");
                    ASSERT_NE(tiff, nullptr);
                    float x = 0, y = 0;
                    uint16_t unit = 0;
                    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x), 1);
                    EXPECT_EQ(TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y), 1);
                    TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
                    EXPECT_EQ(x, dpi == 0 ? 1.0F : 300.0F);
                    EXPECT_EQ(y, dpi == 0 ? 1.0F : 300.0F);
                    EXPECT_EQ(unit, dpi == 0 ? RESUNIT_NONE : RESUNIT_INCH);
                    TIFFClose(tiff);
                }
            }
            // A BMP always has a resolution: 3780 pixels per metre are 96 dpi.
            const bool bmp = MosaicFormatOf(name) == MosaicFormat::Bmp;
            EXPECT_EQ(OpenMosaicReader(path, kLargestPictureCeiling)->Resolution().dpi,
                      bmp && dpi == 0 ? 96 : dpi);
        }
    }
}

TEST_F(MosaicFormatsTest, TiffThatCouldPassTheThresholdIsBigTiffAndReadsBack) {
    const ShapeCase& c = kShapes[2];
    OracleBytes(c);
    const Bitmap expected = testing::ReadMosaic(folder.File("oracle.bmp"));
    struct Case {
        int64_t threshold;
        uint8_t version;  // 42 classic, 43 BigTIFF
    };
    for (const Case t : {Case{kBigTiffThreshold, 42}, Case{TiffSizeBound(325, 275), 42},
                         Case{TiffSizeBound(325, 275) - 1, 43}, Case{1000, 43}}) {
        WriteInBands(c, folder.File("big.tif"), {.bigTiffThreshold = t.threshold});
        const std::vector<uint8_t> bytes = ReadWholeFile(folder.File("big.tif"));
        EXPECT_EQ(bytes[2], t.version) << t.threshold;
        EXPECT_TRUE(DecodeWithLibtiff(folder.File("big.tif")) == expected) << t.threshold;
    }
}

// Killed between the first and the second band (a consumer of the rows pulls the plug): the
// earlier mosaic and table stay whole and nothing else is left, for every format.
class KillAtSecondBand : public RowConsumer {
  public:
    void AddRows(const uint8_t*, std::size_t, int) override {
        if (++bands_ == 2) ::raise(SIGKILL);
    }

  private:
    int bands_ = 0;
};

TEST_F(MosaicFormatsTest, AKilledRenderLeavesTheEarlierMosaicAndTableAndNothingElse) {
    for (const std::string name : {"k.bmp", "k.png", "k.tif", "k.jpg"}) {
        testing::WriteFile(folder.File(name), "earlier mosaic");
        testing::WriteFile(folder.File(name + ".source.csv"), "earlier table");
        const std::set<std::string> before = Entries(folder.Path()), cached = Entries(cache.Path());
        const pid_t child = ::fork();
        if (child == 0) {
            KillAtSecondBand kill;
            RenderRequest request = Request(name);
            request.sourcesTable = true;
            request.rowConsumers = {&kill};
            request.tileWidth = 8;  // bands of four tile rows of six pixels: several bands
            request.tileHeight = 6;
            RenderMosaic(session, request, nullptr);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name << " was not killed";
        EXPECT_EQ(testing::ReadFileText(folder.File(name)), "earlier mosaic") << name;
        EXPECT_EQ(testing::ReadFileText(folder.File(name + ".source.csv")), "earlier table") << name;
        EXPECT_EQ(Entries(folder.Path()), before) << name;
        EXPECT_EQ(Entries(cache.Path()), cached) << name;
    }
}

TEST_F(MosaicFormatsTest, AWriterWithoutAllItsRowsPublishesNothing) {
    for (const std::string name : {"w.bmp", "w.png", "w.tif", "w.jpg"}) {
        testing::WriteFile(folder.File(name), "earlier mosaic");
        const std::set<std::string> before = Entries(folder.Path());
        {
            auto writer = OpenMosaicWriter(MosaicFormatOf(name), folder.File(name), 300, 300);
            const Bitmap rows(300, 201);
            writer->AddRows(rows.Data(), rows.Stride(), 100);
            EXPECT_THROW(writer->Complete(), PixadraError) << name;
            EXPECT_THROW(writer->AddRows(rows.Data(), rows.Stride(), 201), PixadraError)
                << name << ": more rows than the picture has";
        }
        EXPECT_EQ(testing::ReadFileText(folder.File(name)), "earlier mosaic") << name;
        EXPECT_EQ(Entries(folder.Path()), before) << name;
    }
}

// The cross-fade of every format against the in-memory one of the same pixels: lossless formats
// exactly, JPEG from its lossless copy (which itself is exact), with the resolution kept.
TEST_F(MosaicFormatsTest, CrossFadeWritesEveryFormatBackBandByBand) {
    RenderRequest reference = Request("reference.bmp");  // 126 rows: two bands of the cross-fade
    ASSERT_EQ(RenderMosaic(session, reference, nullptr).outcome, RenderOutcome::Previewed);
    Bitmap expected;
    ASSERT_TRUE(CrossFadeTheBitmaps(reference.outputPath, folder.File("input.bmp"), 48, TileShape::Landscape,
                                    37, expected, nullptr, kDefaultPictureCeiling));
    SaveBitmapAsBmp(expected, folder.File("expected.bmp"));
    Bitmap expectedPreview;
    ASSERT_TRUE(FitIntoBox(expected, expectedPreview, 100, 80));

    for (const std::string name : {"f.bmp", "f.png", "f.tif", "f.jpg"}) {
        SCOPED_TRACE(name);
        RenderRequest request = Request(name);
        request.dpi = 300;
        ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
        const CrossFadeRequest fade{.mosaicPath = request.outputPath,
                                    .inputPath = folder.File("input.bmp"),
                                    .tileCount = 48,
                                    .shape = TileShape::Landscape,
                                    .blendPercent = 37,
                                    .losslessCopyFolder = cache.Path()};
        Bitmap preview;
        ASSERT_TRUE(CrossFadePreview(fade, 100, 80, preview));
        EXPECT_TRUE(preview == expectedPreview);
        ASSERT_TRUE(CrossFadeMosaicFile(fade));
        EXPECT_EQ(OpenMosaicReader(request.outputPath, kLargestPictureCeiling)->Resolution().dpi, 300);
        const Bitmap faded = Decode(request.outputPath);
        if (MosaicFormatOf(name) == MosaicFormat::Jpeg) {
            // One loss only: the copy of the faded pixels is exact, the JPEG close to them.
            const std::string copy = FindLosslessCopy(cache.Path(), request.outputPath);
            ASSERT_FALSE(copy.empty());
            EXPECT_TRUE(DecodeWithLibpng(copy) == expected);
            EXPECT_GE(Psnr(faded, expected), 36);
        } else {
            EXPECT_TRUE(faded == expected);
        }
    }
    // A BMP mosaic is faded to the very bytes the whole-picture cross-fade saved (300 dpi aside).
    RenderRequest plain = Request("plain.bmp");
    ASSERT_EQ(RenderMosaic(session, plain, nullptr).outcome, RenderOutcome::Previewed);
    ASSERT_TRUE(CrossFadeMosaicFile({.mosaicPath = plain.outputPath,
                                     .inputPath = folder.File("input.bmp"),
                                     .tileCount = 48,
                                     .shape = TileShape::Landscape,
                                     .blendPercent = 37}));
    EXPECT_EQ(ReadWholeFile(plain.outputPath), ReadWholeFile(folder.File("expected.bmp")));
}

// The copy is only a copy: one of another file is never found, a damaged one is given up for
// the JPEG itself, and a failed cross-fade leaves the mosaic as it was.
TEST_F(MosaicFormatsTest, ALosslessCopyThatDoesNotMatchOrIsDamagedIsNotUsed) {
    RenderRequest request = Request("c.jpg");
    ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    const std::string copy = FindLosslessCopy(cache.Path(), request.outputPath);
    ASSERT_FALSE(copy.empty());
    const std::vector<uint8_t> jpeg = ReadWholeFile(request.outputPath);

    // The JPEG changed by a byte: the copy belongs to another file.
    std::vector<uint8_t> changed = jpeg;
    changed[changed.size() / 2] ^= 1;
    testing::WriteFile(request.outputPath, std::string(changed.begin(), changed.end()));
    EXPECT_EQ(FindLosslessCopy(cache.Path(), request.outputPath), "");
    testing::WriteFile(request.outputPath, std::string(jpeg.begin(), jpeg.end()));
    ASSERT_EQ(FindLosslessCopy(cache.Path(), request.outputPath), copy);

    // A damaged copy: the fade starts again from the JPEG, so the faded pixels (factor 0: the
    // source's own), kept in the new copy, are the JPEG's and not the render's.
    std::vector<uint8_t> damaged = ReadWholeFile(copy);
    for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] ^= 0x5A;
    testing::WriteFile(copy, std::string(damaged.begin(), damaged.end()));
    const Bitmap decodedJpeg = Decode(request.outputPath);
    const CrossFadeRequest fade{.mosaicPath = request.outputPath,
                                .inputPath = folder.File("input.bmp"),
                                .tileCount = 48,
                                .shape = TileShape::Landscape,
                                .blendPercent = 0,
                                .losslessCopyFolder = cache.Path()};
    ASSERT_TRUE(CrossFadeMosaicFile(fade));
    EXPECT_TRUE(DecodeWithLibpng(FindLosslessCopy(cache.Path(), request.outputPath)) == decodedJpeg);

    // A mosaic that does not decode: false, and it stays as it was.
    testing::WriteFile(request.outputPath, "no JPEG");
    CrossFadeFailure failure;
    EXPECT_FALSE(CrossFadeMosaicFile(fade, &failure));
    EXPECT_EQ(failure.kind, CrossFadeFailure::Kind::PictureLoad);
    EXPECT_EQ(failure.picture.path, request.outputPath);
    EXPECT_EQ(testing::ReadFileText(request.outputPath), "no JPEG");
}

// "mosaic-SIZE-CRC32-ADLER32.png": the name a JPEG's lossless copy is found by.
std::string CopyNameOf(const std::vector<uint8_t>& jpeg) {
    char name[96];
    std::snprintf(name, sizeof name, "mosaic-%zu-%08lx-%08lx.png", jpeg.size(),
                  crc32(0, jpeg.data(), static_cast<uInt>(jpeg.size())),
                  adler32(1, jpeg.data(), static_cast<uInt>(jpeg.size())));
    return name;
}

// A copy is found by its name but used only when it holds the hash of its JPEG's bytes: one
// put under another JPEG's name (two copies swapped), or one written without the hash (by an
// earlier version), is not, and the cross-fade starts from the JPEG and makes the copy anew.
TEST_F(MosaicFormatsTest, ALosslessCopyUnderAnotherJpegsNameIsNotUsed) {
    RenderRequest request = Request("c.jpg");
    ASSERT_EQ(RenderMosaic(session, request, nullptr).outcome, RenderOutcome::Previewed);
    const std::string copy = FindLosslessCopy(cache.Path(), request.outputPath);
    ASSERT_FALSE(copy.empty());
    ASSERT_EQ(FileNameOf(copy), CopyNameOf(ReadWholeFile(request.outputPath)));

    // Another mosaic of the same size (a byte of the picture data changed), with c.jpg's copy
    // under its name.
    std::vector<uint8_t> other = ReadWholeFile(request.outputPath);
    other[other.size() / 2] ^= 1;
    const std::string otherPath = folder.File("d.jpg");
    testing::WriteFile(otherPath, std::string(other.begin(), other.end()));
    std::filesystem::copy_file(copy, cache.File("lossless/" + CopyNameOf(other)));
    EXPECT_EQ(FindLosslessCopy(cache.Path(), otherPath), "");
    const Bitmap decodedOther = Decode(otherPath);
    const CrossFadeRequest fade{.mosaicPath = otherPath,
                                .inputPath = folder.File("input.bmp"),
                                .tileCount = 48,
                                .shape = TileShape::Landscape,
                                .blendPercent = 0,
                                .losslessCopyFolder = cache.Path()};
    ASSERT_TRUE(CrossFadeMosaicFile(fade));
    EXPECT_TRUE(DecodeWithLibpng(FindLosslessCopy(cache.Path(), otherPath)) == decodedOther);

    // c.jpg's copy as an earlier version wrote it: without the hash before its end.
    std::vector<uint8_t> bytes = ReadWholeFile(copy);
    const std::size_t hashChunk = 12 + std::strlen("Mosaic XXH3-128") + 1 + 32;
    ASSERT_GT(bytes.size(), hashChunk + 12);
    bytes.erase(bytes.end() - 12 - static_cast<std::ptrdiff_t>(hashChunk), bytes.end() - 12);
    testing::WriteFile(copy, std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(FindLosslessCopy(cache.Path(), request.outputPath), "");
}

// The zoomable mosaic is one more format of the render and the cross-fade: its pyramid and page
// come into place beside the table, its full-size level is the render's pixels less what JPEG
// tiles lose, and a cross-fade writes a pyramid back from them.
Bitmap ReadPyramid(const std::string& dzi) {
    DeepZoomReader reader(dzi);
    Bitmap picture(reader.Width(), reader.Height());
    reader.ReadRows(picture.Data(), picture.Stride(), picture.Height());
    return picture;
}

TEST_F(MosaicFormatsTest, TheZoomableMosaicIsRenderedAndFadedLikeTheOthers) {
    RenderRequest reference = Request("reference.bmp");
    ASSERT_EQ(RenderMosaic(session, reference, nullptr).outcome, RenderOutcome::Previewed);
    RenderRequest request = Request("z.dzi");
    request.sourcesTable = true;
    const RenderResult result = RenderMosaic(session, request, nullptr);
    ASSERT_EQ(result.outcome, RenderOutcome::Previewed);
    EXPECT_EQ(result.outputPath, folder.File("z.dzi"));
    EXPECT_TRUE(FileExists(folder.File("z.dzi")));
    EXPECT_TRUE(FileExists(folder.File("z.html")));
    EXPECT_TRUE(FolderExists(folder.File("z_files")));
    EXPECT_TRUE(FileExists(folder.File("z.dzi.source.csv")));
    // The tiles halve their colour (4:2:0), which costs these sharp-edged tiles more than the
    // JPEG mosaic loses; the figure shows the render's pixels, not another picture.
    const double rendered =
        Psnr(ReadPyramid(folder.File("z.dzi")), testing::ReadMosaic(reference.outputPath));
    EXPECT_GE(rendered, 26);

    Bitmap expected;
    ASSERT_TRUE(CrossFadeTheBitmaps(reference.outputPath, folder.File("input.bmp"), 48, TileShape::Landscape,
                                    37, expected, nullptr, kDefaultPictureCeiling));
    ASSERT_TRUE(CrossFadeMosaicFile({.mosaicPath = folder.File("z.dzi"),
                                     .inputPath = folder.File("input.bmp"),
                                     .tileCount = 48,
                                     .shape = TileShape::Landscape,
                                     .blendPercent = 37}));
    // Faded from the tiles' pixels and encoded again: the second loss costs little beside the first.
    EXPECT_GE(Psnr(ReadPyramid(folder.File("z.dzi")), expected), rendered - 1.5);
}

}  // namespace
}  // namespace pixadra
