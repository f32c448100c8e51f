/*
 * Checks that CreateSourcesTable writes a cell grid as text with one CRLF-ended line per row and
 * one semicolon-separated field per column, with no quoting and an empty field for a cell without
 * a tile. It also checks that a new table replaces an earlier file whole, that a failed write
 * leaves the folder as it was, and how progress is reported cell by cell.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "engine/render/SourcesTable.h"
#include "engine/session/CellGrid.h"
#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/Language.h"

namespace pixadra {
namespace {

// Sources given row by row; cells with an empty text have no tile.
CellGrid MakeGrid(const std::vector<std::vector<std::string>>& rows) {
    // All rows are taken to be as long as the first; no rows gives zero columns and an empty grid.
    const std::size_t columns = rows.empty() ? 0 : rows.front().size();
    // The grid is indexed column first, grid[c][r], so {{"x"}, {""}, {"z"}} makes one column of
    // three cells.
    CellGrid grid(columns, std::vector<TTile>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < columns; ++c) {
            TTile& cell = grid[c][r];
            cell.Source = rows[r][c];
            // An empty text marks the cell as having no tile, which the table writes as an empty
            // field.
            cell.Found = !cell.Source.empty();
        }
    return grid;
}

class SourcesTableTest : public ::testing::Test {
  protected:
    testing::TestSession session;
    testing::TempFolder folder;
};

TEST_F(SourcesTableTest, LinesAreRowsAndFieldsAreColumnsWithoutQuoting) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;
        std::string expected;
    };
    const Case cases[] = {
        {"cell (1, 0) without tile",
         {{"a.jpg", "", "a.jpg"}, {"a.jpg", "a.jpg", "a.jpg"}},
         "a.jpg;;a.jpg\r\na.jpg;a.jpg;a.jpg\r\n"},
        {"leading cells without tile", {{"", "", "c.png", "d"}}, ";;c.png;d\r\n"},
        {"one column", {{"x"}, {""}, {"z"}}, "x\r\n\r\nz\r\n"},
        {"separator and quotes kept", {{"a;b", "say \"hi\""}}, "a;b;say \"hi\"\r\n"},
        {"no cells", {}, ""},
        {"bytes as held",
         {{"/bilder/\xE4pfel.jpg", "Gr\xC3\xBC\xC3\x9F"}},
         "/bilder/\xE4pfel.jpg;Gr\xC3\xBC\xC3\x9F\r\n"},
    };
    for (const Case& c : cases) {
        // Every case writes the same path, so each table must replace the one before it.
        const std::string path = folder.File("table.csv");
        CreateSourcesTable(session, MakeGrid(c.rows), path, {});
        EXPECT_EQ(testing::ReadFileText(path), c.expected) << c.what;
    }
}

TEST_F(SourcesTableTest, ReplacesAnEarlierTableAndKeepsItWhenWritingFails) {
    const std::string path = folder.File("mosaic.bmp.source.csv");
    // Longer than the new table, so a tail left over from writing in place would show.
    testing::WriteFile(path, "old table, longer than the new one\r\n");
    const CellGrid grid = MakeGrid({{"n"}});
    CreateSourcesTable(session, grid, path);
    EXPECT_EQ(testing::ReadFileText(path), "n\r\n");

    // The missing folder makes the write throw; the listing then shows nothing beside the earlier
    // table.
    EXPECT_THROW(CreateSourcesTable(session, grid, folder.File("missing/folder.csv")), FileError);
    EXPECT_EQ(ListFolder(folder.Path()).files, std::vector<std::string>{"mosaic.bmp.source.csv"});
}

TEST_F(SourcesTableTest, ProgressCountsCellsRowByRow) {
    testing::ProgressRecorder recorder;
    CreateSourcesTable(session, MakeGrid({{"a", "b", "c"}, {"d", "e", "f"}}), folder.File("t.csv"),
                       recorder.Outputs());
    // k = r * 3 + c + 1 of 6 cells: Trunc(k / 0.06).
    EXPECT_EQ(recorder.positions, (std::vector<int>{0, 16, 33, 50, 66, 83, 100, 0}));
    // One label while the cells are counted, then an empty one with the closing position 0; for k
    // = 1 the position is Trunc(16.67) = 16.
    EXPECT_EQ(recorder.labels, (std::vector<std::string>{
                                   GetLanguageWord(session.messages, "GaugeMessages", "CreateCSV"), ""}));
}

}  // namespace
}  // namespace pixadra
