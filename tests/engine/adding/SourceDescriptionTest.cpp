/*
 * Tests SourceDescription, which finds a picture's description in the "sources.list.txt" beside it
 * and otherwise returns the picture's own path. The cases show the list format: one
 * "name;description" line per picture, with further fields ignored and any of CR, LF or CRLF as
 * the line break. Names are compared whole and without regard to case, including non-ASCII
 * letters. The first matching line wins, and a byte-order mark is skipped only at the very start
 * of the file. The parsed list is kept in the session's sources per list path, so a changed list
 * is seen only after another folder's list has been read.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "common/TestSupport.h"
#include "engine/adding/SourceDescription.h"
namespace pixadra {
namespace {

using testing::TempFolder;
using testing::WriteFile;

TEST(SourceDescription, DescriptionsFromTheFoldersList) {
    testing::TestSession session;
    struct Case {
        const char* what;
        std::string list;
        const char* picture;
        const char* description;  // null: the picture's own path
    };
    const Case cases[] = {
        {"case ignored", "beach.jpg;Holiday at sea\r\n", "BEACH.JPG", "Holiday at sea"},
        {"second field only", "dog.png;Rex;2003\r\n", "dog.png", "Rex"},
        {"no description", "cat.gif\r\n", "cat.gif", ""},
        {"no line", "cat.gif\r\n", "tree.bmp", nullptr},
        {"first match wins", "a.jpg;one\na.jpg;two\n", "a.jpg", "one"},
        {"LF lines", "x.jpg;ex\ny.jpg;why", "y.jpg", "why"},
        {"CR lines", "x.jpg;ex\ry.jpg;why\r", "y.jpg", "why"},
        {"mixed breaks", "x.jpg;ex\r\n\ry.jpg;why\n", "y.jpg", "why"},
        {"umlaut case", "\xC3\xA4pfel.jpg;Obst\n", "\xC3\x84PFEL.JPG", "Obst"},
        {"name must match whole", "beach.jpg;sea\n", "beach.jpg.bmp", nullptr},
        {"byte-order mark ignored",
         "\xEF\xBB\xBF"
         "beach.jpg;sea\r\n",
         "beach.jpg", "sea"},
        {"only a leading mark",
         "a.jpg;x\n\xEF\xBB\xBF"
         "b.jpg;y\n",
         "b.jpg", nullptr},
    };
    for (const Case& c : cases) {
        TempFolder folder;  // a new folder each time, so the cached list is read again
        WriteFile(folder.File("sources.list.txt"), c.list);
        const std::string picture = folder.File(c.picture);
        // When the case has no description the expected value is the full path from folder.File,
        // not the bare name; "only a leading mark" expects this because the mark before "b.jpg"
        // stays part of that line's name.
        EXPECT_EQ(SourceDescription(session.sources, picture), c.description ? c.description : picture)
            << c.what;
    }
}

TEST(SourceDescription, WithoutAListThePathItself) {
    testing::TestSession session;
    TempFolder folder;
    EXPECT_EQ(SourceDescription(session.sources, folder.File("p.jpg")), folder.File("p.jpg"));
}

// The first read caches "old". Rewriting the same list does not change the answer. Reading the
// second folder's list replaces the cache, so the fourth call rereads the first list and sees
// "new".
TEST(SourceDescription, CachedListIsReadAgainOnlyForAnotherFolder) {
    testing::TestSession session;
    TempFolder first, second;
    WriteFile(first.File("sources.list.txt"), "p.jpg;old\n");
    WriteFile(second.File("sources.list.txt"), "p.jpg;other\n");
    EXPECT_EQ(SourceDescription(session.sources, first.File("p.jpg")), "old");
    WriteFile(first.File("sources.list.txt"), "p.jpg;new\n");
    EXPECT_EQ(SourceDescription(session.sources, first.File("p.jpg")), "old");  // same list path: cached
    EXPECT_EQ(SourceDescription(session.sources, second.File("p.jpg")), "other");
    EXPECT_EQ(SourceDescription(session.sources, first.File("p.jpg")), "new");
}

// "Trip" and "trip" are two folders here, and each lookup gets its own folder's list. The third
// call, back in "Trip", shows that the cached "trip" list is not reused for a path differing only
// in case.
TEST(SourceDescription, FoldersThatDifferOnlyInCaseHaveTheirOwnLists) {
    testing::TestSession session;
    TempFolder root;
    std::filesystem::create_directories(root.File("Trip"));
    std::filesystem::create_directories(root.File("trip"));
    WriteFile(root.File("Trip/sources.list.txt"), "p.jpg;Alps\n");
    WriteFile(root.File("trip/sources.list.txt"), "p.jpg;Coast\n");
    EXPECT_EQ(SourceDescription(session.sources, root.File("Trip/p.jpg")), "Alps");
    EXPECT_EQ(SourceDescription(session.sources, root.File("trip/p.jpg")), "Coast");
    EXPECT_EQ(SourceDescription(session.sources, root.File("Trip/p.jpg")), "Alps");
}

}  // namespace
}  // namespace pixadra
