/*
 * Builds the sources table from the cell grid, row by row, and writes it through an
 * AtomicFileWriter. That writer is either returned unpublished or, from CreateSourcesTable,
 * published at once.
 */
#include "engine/render/SourcesTable.h"

#include "engine/session/Session.h"
#include "support/AtomicFileWriter.h"
#include "support/Language.h"
#include "support/Rounding.h"

namespace pixadra {

std::string SourcesTableText(const CellGrid& grid, const Progress& progress) {
    const int columns = GridColumns(grid), rows = GridRows(grid);
    // One percent of the cells, counted in 64 bits. For example, 40 columns by 25 rows gives 1000
    // cells, so the 250th cell reports 25 percent.
    const long double hundredth = static_cast<long double>(int64_t{columns} * rows) / 100;
    std::string text;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c > 0) text += ';';
            // The grid is indexed [column][row], so this inner loop walks along one row of cells.
            text += grid[c][r].Source;
            progress.Update(
                static_cast<int>(Trunc(static_cast<long double>(int64_t{r} * columns + c + 1) / hundredth)));
        }
        text += "\r\n";
    }
    return text;
}

std::unique_ptr<AtomicFileWriter> WriteSourcesTableBeside(const Session& session, const CellGrid& grid,
                                                          const std::string& fileName,
                                                          const Progress& progress) {
    if (progress.Both()) progress.Begin(GetLanguageWord(session.messages, "GaugeMessages", "CreateCSV"));
    std::unique_ptr<AtomicFileWriter> file;
    {
        const std::string text = SourcesTableText(grid, progress);
        file = std::make_unique<AtomicFileWriter>(fileName);
        file->Write(text.data(), text.size());
    }
    file->Complete();
    progress.End();
    return file;
}

void CreateSourcesTable(const Session& session, const CellGrid& grid, const std::string& fileName,
                        const Progress& progress) {
    WriteSourcesTableBeside(session, grid, fileName, progress)->Publish();
}

}  // namespace pixadra
