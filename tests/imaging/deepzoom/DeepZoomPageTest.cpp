// The page beside a zoomable mosaic and the viewer library it carries along.
#include <gtest/gtest.h>

#include <filesystem>

#include "DeepZoomFixtures.h"
#include "common/Matchers.h"
#include "common/TestSupport.h"
#include "imaging/deepzoom/DeepZoomPage.h"
#include "imaging/deepzoom/ViewerLibrary.h"
#include "support/Errors.h"
#include "support/FileSystem.h"

namespace pixadra {
namespace {

using testing::TempFolder;

// Every file below `folder` by its path relative to it, with its bytes.
std::map<std::string, std::string> FilesBelow(const std::string& folder) {
    // Keys are paths relative to the folder, such as "images/zoomin_rest.png".
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        // Only regular files are recorded, so a folder appears only through the files inside it.
        if (entry.is_regular_file()) {
            files[std::filesystem::relative(entry.path(), folder).string()] =
                testing::ReadFileText(entry.path());
        }
    }
    return files;
}

TEST(DeepZoomPage, NamesTheMosaicAndDescribesItsPyramid) {
    // The name mixes a space, "#", "&", "<", ">" and a non-ASCII letter, so both kinds of escaping
    // are exercised.
    const std::string page = DeepZoomPage("Mein Mosaik #1 & <ä>", DeepZoomLayout(51200, 31800, 254, 1));
    // The tiles' address is the name percent-encoded byte by byte in UTF-8 (ä becomes %C3%A4),
    // followed by "_files/".
    const std::string tiles = "Mein%20Mosaik%20%231%20%26%20%3C%C3%A4%3E_files/";
    // The page's language, its encoding, the escaped title, the viewer paths, the pyramid's
    // numbers and a German tooltip must all appear.
    for (const std::string& part : {
             std::string("<html lang=\"de\">"),
             std::string("<meta charset=\"utf-8\">"),
             std::string("<title>Mein Mosaik #1 &amp; &lt;ä&gt;</title>"),
             "<script src=\"" + tiles + "viewer/openseadragon.min.js\"></script>",
             "prefixUrl: \"" + tiles + "viewer/images/\"",
             "Url: \"" + tiles + "\"",
             std::string("xmlns: \"http://schemas.microsoft.com/deepzoom/2008\""),
             std::string("Format: \"jpg\""),
             std::string("Overlap: \"1\""),
             std::string("TileSize: \"254\""),
             std::string("Size: { Width: \"51200\", Height: \"31800\" }"),
             std::string("\"Tooltips.ZoomIn\": \"Vergrößern\""),
         }) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    // A raw "<ä>" must not survive anywhere: the title escapes it and the addresses encode it.
    EXPECT_EQ(page.find("<ä>"), std::string::npos);
    // No "{{" is left, so every placeholder in the page was filled.
    EXPECT_EQ(page.find("{{"), std::string::npos);

    // A name that looks like the page's own placeholders stays a name.
    const std::string odd = DeepZoomPage("{{WIDTH}}", DeepZoomLayout(10, 10, 254, 1));
    EXPECT_NE(odd.find("<title>{{WIDTH}}</title>"), std::string::npos);
    EXPECT_NE(odd.find("Url: \"%7B%7BWIDTH%7D%7D_files/\""), std::string::npos);
}

TEST(DeepZoomPage, EscapesNamesForTextAndAddresses) {
    // Each case gives a name, its escape for HTML text, and its escape for one segment of an
    // address. Letters, digits, "-", "_", "." and "~" pass unchanged. A space, "?", "#", "%" and
    // "/" stay as they are in text but are encoded in the address. Quotes, apostrophes, "&", "<"
    // and ">" become entities in text.
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"plain-Name_1.v2~", "plain-Name_1.v2~", "plain-Name_1.v2~"},
        {"a b?c#d%e/f", "a b?c#d%e/f", "a%20b%3Fc%23d%25e%2Ff"},
        {"\"<'&'>\"", "&quot;&lt;&#39;&amp;&#39;&gt;&quot;", "%22%3C%27%26%27%3E%22"},
        {"Grüße", "Grüße", "Gr%C3%BC%C3%9Fe"},
    };
    for (const auto& [name, html, url] : cases) {
        EXPECT_EQ(EscapeHtml(name), html) << name;
        EXPECT_EQ(EscapeUrlSegment(name), url) << name;
    }
}

TEST(ViewerLibrary, IsFoundBesideTheProgramThenInItsShareFolder) {
    TempFolder root;
    // Both candidates are derived from the program's folder: one beside it, and one under share
    // two levels up.
    const std::string bin = root.File("usr/bin/");
    const std::string share = root.File("usr/share/pixadra/openseadragon/");
    ASSERT_TRUE(CreateFolders(bin));
    EXPECT_EQ(ViewerLibraryCandidates(bin), (std::vector<std::string>{bin + "openseadragon/", share}));
    // With neither candidate present, the error names both folders and the file it looks for.
    EXPECT_THAT([&] { FindViewerLibrary(bin); },
                testing::ThrowsMessage<FileError>(
                    testing::AllOf(testing::HasSubstr("\"" + bin + "openseadragon/\" nor \"" + share + "\""),
                                   testing::HasSubstr("openseadragon.min.js"))));
    ASSERT_TRUE(CreateFolders(share));
    testing::WriteFile(share + "openseadragon.min.js", "installed");
    // Only the share folder holds the script, so it is chosen.
    EXPECT_EQ(FindViewerLibrary(bin), share);
    ASSERT_TRUE(CreateFolders(bin + "openseadragon"));
    testing::WriteFile(bin + "openseadragon/openseadragon.min.js", "built");
    // Once the folder beside the program holds the script too, that folder wins.
    EXPECT_EQ(FindViewerLibrary(bin), bin + "openseadragon/");
}

// The page keeps working where it is copied to: it loads the viewer from the tiles folder.
TEST(DeepZoomPage, EveryMosaicCarriesItsOwnViewer) {
    const std::string library = ViewerLibraryFolder();
    const std::map<std::string, std::string> files = FilesBelow(library);
    // The library must contain the script, its license and the button images.
    EXPECT_EQ(files.count("openseadragon.min.js"), 1u);
    EXPECT_EQ(files.count("LICENSE.txt"), 1u);
    EXPECT_EQ(files.count("images/zoomin_rest.png"), 1u);

    TempFolder dir;
    // Uses the default options and 7 rows per call, which produces m.dzi, m_files and m.html in
    // the folder.
    testing::WriteZoomable(dir.File("m.dzi"), testing::SmoothPicture(20, 10));
    // The viewer copied under m_files/viewer matches the library file for file and byte for byte.
    EXPECT_EQ(FilesBelow(dir.File("m_files/viewer")), files);
    // The page written beside the mosaic equals the page made for the name "m" with tiles of 254
    // and an overlap of 1.
    EXPECT_EQ(testing::ReadFileText(dir.File("m.html")), DeepZoomPage("m", DeepZoomLayout(20, 10, 254, 1)));
}

}  // namespace
}  // namespace pixadra
