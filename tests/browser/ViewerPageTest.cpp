// The zoomable mosaic's page in a real browser: headless Chromium opens it straight from the
// disk (file://), from a copy of the three parts in another folder, and its screenshot must show
// the mosaic's colours where the picture has them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "common/TestSupport.h"
#include "imaging/PictureLoader.h"
#include "imaging/deepzoom/DeepZoomPage.h"
#include "imaging/deepzoom/DeepZoomWriter.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

using testing::TempFolder;

constexpr const char* kChromium = "/usr/bin/chromium";
constexpr int kWindowWidth = 800, kWindowHeight = 600;

// An address for a local file: each part of the path escaped.
std::string FileUrl(const std::string& path) {
    std::string url = "file://";
    for (const auto& part : std::filesystem::path(path).relative_path())
        url += "/" + EscapeUrlSegment(part.string());
    return url;
}

// Chromium's screenshot of the page, or an empty picture when it made none (its output is in
// `work`/chromium.log).
Bitmap Screenshot(const std::string& page, const TempFolder& work) {
    const std::string shot = work.File("shot.png");
    const std::vector<std::string> arguments = {
        kChromium,
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + work.File("profile"),
        "--allow-file-access-from-files",
        "--virtual-time-budget=5000",
        "--screenshot=" + shot,
        "--window-size=" + std::to_string(kWindowWidth) + "," + std::to_string(kWindowHeight),
        FileUrl(page)};
    const pid_t child = ::fork();
    if (child == 0) {
        ::setpgid(0, 0);
        ::setenv("HOME", work.Path().c_str(), 1);  // the browser's own files stay in the test's folder
        if (!std::freopen(work.File("chromium.log").c_str(), "w", stdout) || ::dup2(::fileno(stdout), 2) < 0)
            ::_exit(127);
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        ::execv(kChromium, argv.data());
        ::_exit(127);
    }
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(-child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "Chromium took more than two minutes";
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!FileExists(shot)) return {};
    const std::vector<uint8_t> png = ReadWholeFile(shot);
    return DecodePng(png.data(), png.size(), shot, kDefaultPictureCeiling);
}

struct Colour {
    int blue, green, red;
};

// The mean colour of the 11 x 11 pixels around (x, y).
Colour MeanAround(const Bitmap& shot, int x, int y) {
    int sums[3] = {};
    for (int dy = -5; dy <= 5; ++dy) {
        for (int dx = -5; dx <= 5; ++dx) {
            for (int c = 0; c < 3; ++c) sums[c] += shot.Row(y + dy)[3 * (x + dx) + c];
        }
    }
    return {sums[0] / 121, sums[1] / 121, sums[2] / 121};
}

TEST(ViewerPage, ShowsTheMosaicFromTheDiskAndFromACopy) {
    if (!FileExists(kChromium))
        GTEST_SKIP() << "needs Debian's chromium at " << kChromium << " (scripts/setup installs it)";
    // Three bands, red, green and blue, of a 4:3 picture that the page fits into the 4:3 window.
    constexpr int kWidth = 640, kHeight = 480;
    const Colour bands[] = {{0, 0, 255}, {0, 200, 0}, {255, 0, 0}};
    std::vector<uint8_t> row(3 * kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const Colour& colour = bands[3 * x / kWidth];
        row[3 * x] = static_cast<uint8_t>(colour.blue);
        row[3 * x + 1] = static_cast<uint8_t>(colour.green);
        row[3 * x + 2] = static_cast<uint8_t>(colour.red);
    }
    TempFolder work;
    // A name that must be escaped in the page's title and addresses.
    const std::string name = "Mein Mosaik #1 & ä";
    ASSERT_TRUE(CreateFolders(work.File("made")));
    {
        DeepZoomWriter writer(work.File("made/" + name + ".dzi"), kWidth, kHeight, {.tileSize = 64});
        for (int y = 0; y < kHeight; ++y) writer.AddRows(row.data(), row.size(), 1);
        writer.Publish();
    }
    // The user puts the three parts on a web site; the folder they were made in goes.
    namespace fs = std::filesystem;
    fs::create_directory(work.File("Web Seite"));
    for (const std::string& part : {name + ".dzi", name + "_files", name + ".html"}) {
        fs::copy(work.File("made/" + part), work.File("Web Seite/" + part), fs::copy_options::recursive);
    }
    fs::remove_all(work.File("made"));

    const Bitmap shot = Screenshot(work.File("Web Seite/" + name + ".html"), work);
    ASSERT_EQ(shot.Width(), kWindowWidth) << testing::ReadFileText(work.File("chromium.log"));
    ASSERT_EQ(shot.Height(), kWindowHeight);
    // Across the middle of the window: the red, green and blue bands, left to right.
    const int xs[] = {kWindowWidth / 2 - 220, kWindowWidth / 2, kWindowWidth / 2 + 220};
    for (int i = 0; i < 3; ++i) {
        const Colour seen = MeanAround(shot, xs[i], kWindowHeight / 2);
        EXPECT_NEAR(seen.red, bands[i].red, 40) << "band " << i;
        EXPECT_NEAR(seen.green, bands[i].green, 40) << "band " << i;
        EXPECT_NEAR(seen.blue, bands[i].blue, 40) << "band " << i;
    }
}

}  // namespace
}  // namespace pixadra
