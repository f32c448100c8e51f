// Every public conformance picture loads or is refused as its manifest says, with the documented
// size and pixels; truncated copies of good files are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "PictureFixtures.h"
#include "common/TestSupport.h"
#include "imaging/PictureLoader.h"

namespace pixadra {
namespace {

using testing::LargestAllocation;
using testing::ReadBytes;
using testing::TempFolder;
using testing::TestDataPath;
using testing::WriteBytes;

struct ManifestRow {
    std::string path;  // empty: the test data is absent
    std::string expect;
    int width = 0;
    int height = 0;
    std::string reference;
};

void PrintTo(const ManifestRow& row, std::ostream* out) {
    *out << (row.path.empty() ? "(no test data)" : row.path);
}

std::vector<ManifestRow> ReadManifest() {
    const std::string manifest = TestDataPath("manifest.tsv");
    std::ifstream in(manifest);
    if (manifest.empty() || !in) return {ManifestRow{}};
    std::vector<ManifestRow> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        std::stringstream stream(line);
        for (std::string field; std::getline(stream, field, '\t');) fields.push_back(field);
        fields.resize(5);
        ManifestRow row{fields[0], fields[1], std::atoi(fields[2].c_str()), std::atoi(fields[3].c_str()),
                        fields[4] == "-" ? std::string() : fields[4]};
        rows.push_back(row);
    }
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<ManifestRow>& info) {
    if (info.param.path.empty()) return "TestDataAbsent";
    std::string name;
    for (char c : info.param.path) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Expected pixels as red, green, blue, alpha (255 where the reference has no alpha).
std::vector<uint8_t> LoadReference(const std::string& reference, const Bitmap& loaded) {
    const std::string path = TestDataPath(reference);
    std::vector<uint8_t> bytes = ReadBytes(path);
    std::vector<uint8_t> rgba;
    const std::size_t pixels = static_cast<std::size_t>(loaded.Width()) * loaded.Height();
    if (reference.ends_with(".png")) {
        const Bitmap picture = DecodePng(bytes.data(), bytes.size(), path, kDefaultPictureCeiling);
        if (picture.Width() != loaded.Width() || picture.Height() != loaded.Height()) return {};
        for (int y = 0; y < picture.Height(); ++y) {
            const uint8_t* p = picture.Row(y);
            for (int x = 0; x < picture.Width(); ++x, p += 3)
                rgba.insert(rgba.end(), {p[2], p[1], p[0], 255});
        }
    } else if (reference.ends_with(".rgb") && bytes.size() == pixels * 3) {
        for (std::size_t i = 0; i < bytes.size(); i += 3) {
            rgba.insert(rgba.end(), {bytes[i], bytes[i + 1], bytes[i + 2], 255});
        }
    } else if (reference.ends_with(".rgba") && bytes.size() == pixels * 4) {
        rgba = std::move(bytes);
    }
    return rgba;
}

::testing::AssertionResult MatchesReference(const ManifestRow& row, const Bitmap& loaded) {
    const std::vector<uint8_t> expected = LoadReference(row.reference, loaded);
    if (expected.empty())
        return ::testing::AssertionFailure() << "reference " << row.reference << " does not fit";
    // Decoders may round JPEG pixels differently by 2; giflib's dumps show transparent pixels in
    // their palette colour where we show white; the other formats match exactly.
    // Bit fields wider than 8 bits are rounded to the nearest 8-bit value, which may be 1 away
    // from the suite's picture.
    const int tolerance = StartsWith(row.path, "jpeg/") ? 2 : StartsWith(row.path, "bmpsuite/q/") ? 1 : 0;
    const bool whiteMayStandIn = StartsWith(row.path, "gif/giflib/");
    int mismatches = 0;
    std::ostringstream first;
    for (int y = 0; y < loaded.Height(); ++y) {
        const uint8_t* p = loaded.Row(y);
        for (int x = 0; x < loaded.Width(); ++x, p += 3) {
            const uint8_t* e = &expected[(static_cast<std::size_t>(y) * loaded.Width() + x) * 4];
            if (e[3] != 255) continue;  // transparent or undefined in the reference
            const int diff = std::max({std::abs(p[2] - e[0]), std::abs(p[1] - e[1]), std::abs(p[0] - e[2])});
            if (diff <= tolerance || (whiteMayStandIn && p[0] == 255 && p[1] == 255 && p[2] == 255)) continue;
            if (mismatches++ == 0) {
                first << "(" << x << "," << y << ") is " << int(p[2]) << "/" << int(p[1]) << "/" << int(p[0])
                      << ", expected " << int(e[0]) << "/" << int(e[1]) << "/" << int(e[2]);
            }
        }
    }
    if (mismatches == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << mismatches << " pixels differ from " << row.reference << ", first " << first.str();
}

// Loaded files whose reference we knowingly do not reproduce: colour management (the profile
// swaps red and green back), and two full-screen images without a pause, which we read as the
// start of an animation (as in animation-no-delays) and so show the first.
const std::set<std::string> kReferenceNotReproduced = {"bmpsuite/q/rgb24prof2.bmp",
                                                       "gif/pygif-test-suite/images-overlap.gif"};

class Conformance : public ::testing::TestWithParam<ManifestRow> {};

TEST_P(Conformance, LoadsOrRefusesAsDocumented) {
    const ManifestRow& row = GetParam();
    if (row.path.empty()) GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    Bitmap bitmap(2, 1);
    bitmap.Fill(1, 2, 3);
    const Bitmap before = bitmap;
    LargestAllocation largest;
    const bool loaded = LoadPicture(TestDataPath(row.path), bitmap, kDefaultPictureCeiling);

    if (row.expect == "load") {
        ASSERT_TRUE(loaded);
        if (row.width > 0) {
            EXPECT_EQ(bitmap.Width(), row.width);
            EXPECT_EQ(bitmap.Height(), row.height);
        }
        if (!row.reference.empty() && !kReferenceNotReproduced.contains(row.path)) {
            EXPECT_TRUE(MatchesReference(row, bitmap));
        }
    } else if (row.expect == "refuse") {
        EXPECT_FALSE(loaded);
    } else {
        ASSERT_EQ(row.expect, "either");
        if (loaded && !row.reference.empty() && !kReferenceNotReproduced.contains(row.path)) {
            EXPECT_TRUE(MatchesReference(row, bitmap));
        }
    }
    if (!loaded) {
        EXPECT_EQ(bitmap, before) << "a refused file must leave the bitmap as it was";
        // Nothing is allocated on the word of a header: every file here is small.
        EXPECT_LT(largest.Bytes(), std::size_t{64} << 20);
    }
}

INSTANTIATE_TEST_SUITE_P(Manifest, Conformance, ::testing::ValuesIn(ReadManifest()), RowName);

// PngSuite holds most pictures twice, Adam7-interlaced ("basi0g01") and plain ("basn0g01"); the
// two must decode alike.
TEST(ConformancePngSuite, InterlacedPicturesEqualTheirPlainTwins) {
    if (!testing::HasTestData())
        GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    int pairs = 0;
    for (const ManifestRow& row : ReadManifest()) {
        const std::string name = row.path.substr(row.path.rfind('/') + 1);
        if (!StartsWith(row.path, "pngsuite/") || name.size() < 8 || name[3] != 'i') continue;
        std::string twin = row.path;
        twin[twin.size() - name.size() + 3] = 'n';
        Bitmap interlaced, plain;
        if (!LoadPicture(TestDataPath(twin), plain, kDefaultPictureCeiling)) continue;
        ++pairs;
        ASSERT_TRUE(LoadPicture(TestDataPath(row.path), interlaced, kDefaultPictureCeiling)) << row.path;
        EXPECT_EQ(interlaced, plain) << row.path << " and " << twin;
    }
    EXPECT_GT(pairs, 20);
}

// Cut copies of sound files at several places: each is refused and nothing crashes.
TEST(ConformanceTruncated, CutFilesAreRefused) {
    if (!testing::HasTestData())
        GTEST_SKIP() << "the conformance pictures (../shared/testdata) are not present";
    const char* const kFiles[] = {
        "bmpsuite/g/rgb24.bmp",
        "bmpsuite/g/pal8rle.bmp",
        "bmpsuite/g/pal4rle.bmp",
        "bmpsuite/g/rgb16-565.bmp",
        "bmpsuite/g/pal1.bmp",
        "pngsuite/basn2c08.png",
        "pngsuite/basi6a16.png",
        "pngsuite/basi3p02.png",
        "gif/giflib/treescap.gif",
        "gif/giflib/treescap-interlaced.gif",
        "jpeg/libjpeg-turbo/testorig.jpg",
        "jpeg/libjpeg-turbo/testimgari.jpg",
        "jpeg/jpeg-decoder/mozilla/jpg-progressive.jpg",
        "jpeg/pillow/pil_sample_cmyk.jpg",
    };
    const double kCuts[] = {0.0, 0.02, 0.3, 0.6, 0.9};
    TempFolder folder;
    for (const char* file : kFiles) {
        const std::vector<uint8_t> bytes = ReadBytes(TestDataPath(file));
        ASSERT_FALSE(bytes.empty()) << file;
        for (double cut : kCuts) {
            const std::size_t size = static_cast<std::size_t>(static_cast<double>(bytes.size()) * cut);
            const std::string name = std::string(file);
            const std::string path = folder.File("cut" + name.substr(name.rfind('.')));
            WriteBytes(
                path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)));
            Bitmap bitmap;
            EXPECT_FALSE(LoadPicture(path, bitmap, kDefaultPictureCeiling))
                << file << " cut to " << size << " of " << bytes.size() << " bytes";
            EXPECT_TRUE(bitmap.Empty());
        }
    }
}

}  // namespace
}  // namespace pixadra
