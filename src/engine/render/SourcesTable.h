#pragma once
// The sources table: for every cell of the mosaic the source text of its tile, one line per row
// of cells, fields separated by ";", no quoting, CR LF after every line.
#include <memory>
#include <string>

#include "engine/session/CellGrid.h"
#include "support/AtomicFileWriter.h"
#include "support/Progress.h"

namespace pixadra {

struct Session;

// The table of the matched grid as it is written.
std::string SourcesTableText(const CellGrid& grid, const Progress& progress = {});

// Writes the table to `fileName` beside it and renames it into place, so an error leaves an
// earlier file as it was. Throws FileError naming the file.
void CreateSourcesTable(const Session& session, const CellGrid& grid, const std::string& fileName,
                        const Progress& progress = {});
// Writes the table beside `fileName` and leaves it completed but not yet in place, for a caller
// that publishes it together with the mosaic. Throws FileError naming the file.
// The session gives the words of the progress.
std::unique_ptr<AtomicFileWriter> WriteSourcesTableBeside(const Session& session, const CellGrid& grid,
                                                          const std::string& fileName,
                                                          const Progress& progress = {});

}  // namespace pixadra
