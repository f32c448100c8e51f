/*
 * Builds the pictures, databases and command lines that the command-line tests share, and reads
 * back what the executable leaves behind. ShadedPicture makes the gradient bitmaps. WritePicture
 * stores them as BMP or JPEG. WriteTilePictures and SharedRenderSetup use both to fill one
 * temporary folder per test program with tile pictures, an input picture, an unreadable file and a
 * database made by running the executable's add command. RenderArgs builds render command lines
 * against that setup. SnapshotFolder, BmpSize and SplitLines turn results into values that tests
 * can compare.
 */
#include "cli/CliFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "cli/CliRunner.h"
#include "common/TestSupport.h"
#include "imaging/BmpWriter.h"
#include "imaging/JpegEncoder.h"
#include "support/PathNames.h"
namespace pixadra::testing {

// Each channel is the given base plus the shade, clamped at 255. For 160 x 120 the last pixel gets
// (159 + 119) * 24 / 280 = 23.
Bitmap ShadedPicture(int width, int height, int red, int green, int blue) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.Row(y);
        for (int x = 0; x < width; ++x) {
            const int shade = (x + y) * 24 / (width + height);  // 0..23 across the picture
            // Bytes go blue, green, red within each three-byte pixel.
            row[3 * x] = static_cast<uint8_t>(std::min(255, blue + shade));
            row[3 * x + 1] = static_cast<uint8_t>(std::min(255, green + shade));
            row[3 * x + 2] = static_cast<uint8_t>(std::min(255, red + shade));
        }
    }
    return picture;
}

// Chooses the format from the upper-cased extension: ".bmp" in any case is written as BMP, and
// every other name as JPEG at quality 90.
void WritePicture(const std::string& path, const Bitmap& picture) {
    if (UpperExtension(path) == ".BMP") {
        SaveBitmapAsBmp(picture, path);
        return;
    }
    const std::vector<uint8_t> jpeg = EncodeJpeg(picture, 90);
    WriteFile(path, std::string(jpeg.begin(), jpeg.end()));
}

// The folder is prefixed as it stands, so it must end with a separator, as in SharedRenderSetup's
// "pictures/". For i = 1 the base colour is red 97, green 133, blue 79.
std::vector<std::string> WriteTilePictures(const std::string& folder, int count, int width, int height) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        // Colours spread over the cube so that every tile is somebody's closest match.
        const int red = (i * 97) % 232;
        const int green = (i * 53 + 80) % 232;
        const int blue = (i * 151 + 160) % 232;
        char name[32];
        // Zero-padded to two digits, so names sort in creation order up to 100 tiles.
        std::snprintf(name, sizeof name, "tile%02d.jpg", i);
        paths.push_back(folder + name);
        WritePicture(paths.back(), ShadedPicture(width, height, red, green, blue));
    }
    return paths;
}

// Reads width and height as little-endian signed 32-bit values at header offsets 18 and 22. A
// negative height, which marks top-down rows, is returned as its size. Input shorter than 54 bytes
// or not starting with "BM" gives a default PictureSize.
PictureSize BmpSize(const std::string& path) {
    const std::string bytes = ReadFileText(path);
    if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0) return {};
    auto le32 = [&](std::size_t at) {
        return static_cast<int32_t>(static_cast<uint8_t>(bytes[at]) |
                                    static_cast<uint8_t>(bytes[at + 1]) << 8 |
                                    static_cast<uint8_t>(bytes[at + 2]) << 16 |
                                    static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
    };
    return PictureSize{le32(18), le32(22) < 0 ? -le32(22) : le32(22)};
}

// Maps each path below the folder, at any depth and relative to it, to the file's bytes, or to
// "<folder>" for anything that is not a regular file. Two snapshots are therefore equal only if
// names, nesting and contents all match. An empty folder gives an empty map. A missing one makes
// the iterator throw.
std::map<std::string, std::string> SnapshotFolder(const std::string& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string relative = std::filesystem::relative(entry.path(), folder).string();
        files[relative] =
            entry.is_regular_file() ? ReadFileText(entry.path().string()) : std::string("<folder>");
    }
    return files;
}

// "a\nb\n" gives {"a", "b"} with no trailing empty line, "a\n\nb" keeps the empty middle line, and
// empty text gives no lines. Carriage returns stay in the lines.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Built on the first call and shared by every later test in the process. The folder is a static
// declared first, so it lives for the whole run. A failing add is recorded as a test failure, but
// the setup is still returned, so later tests run against a missing database.
const RenderSetup& SharedRenderSetup() {
    static TempFolder folder;
    static const RenderSetup setup = [] {
        RenderSetup s;
        s.root = folder.Path();
        s.databases = folder.File("db");
        s.input = folder.File("in.jpg");
        std::filesystem::create_directories(folder.File("pictures"));
        s.tileSources = WriteTilePictures(folder.File("pictures/"), 12);
        Bitmap input = ShadedPicture(160, 120, 200, 40, 40);
        const Bitmap cool = ShadedPicture(80, 60, 30, 60, 210);
        for (int y = 0; y < 60; ++y)
            std::copy(cool.Row(y), cool.Row(y) + cool.Stride(), input.Row(y + 60) + 240);
        WritePicture(s.input, input);
        WriteFile(folder.File("bad.jpg"), "this is no JPEG");
        const CliResult added = RunCli({"add", "--databases", s.databases, "--name", "tiles", "--from",
                                        folder.File("pictures"), "--resolution", "50", "--quiet"});
        if (added.status != 0) ADD_FAILURE() << "cannot make the shared database: " << Describe(added);
        return s;
    }();
    return setup;
}

// Fixed options come first and the extras after, so a test can add options or give one again.
std::vector<std::string> RenderArgs(const std::string& output, std::vector<std::string> extra) {
    const RenderSetup& s = SharedRenderSetup();
    std::vector<std::string> args{"render", "--databases", s.databases, "--use",  "tiles", "--input",
                                  s.input,  "--output",    output,      "--seed", "7",     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

}  // namespace pixadra::testing
