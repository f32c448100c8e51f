#pragma once
// A new mosaic and its sources table take the place of the earlier ones together: at every
// moment, also after a failed rename or a killed process, the table on disk describes the mosaic
// on disk or is absent.
#include <string>

#include "imaging/RowConsumer.h"
#include "support/AtomicFileWriter.h"
#include "support/File.h"

namespace pixadra {

// Puts the `mosaic` over its target and the `table` (null when none was written) over
// `tablePath`, both written in full: an earlier table is first renamed to a hidden name beside
// it, then the mosaic is renamed into place, the new table renamed into place, and only then
// are the earlier table and what remains of the earlier mosaic removed. A failure before the
// mosaic is in place renames the earlier table back, so the earlier pair stands as it was; a
// failure after it leaves the new mosaic without a table. A folder at `tablePath` is no table
// and stays. Throws FileError naming the user's file.
void ReplaceMosaicAndTable(AtomicFileWriter& mosaic, AtomicFileWriter* table, const std::string& tablePath,
                           const FileRenamer& rename = File::TryRename);
// The same for a mosaic written row by row in any format (its file at `mosaicPath`).
void ReplaceMosaicAndTable(PictureWriter& mosaic, const std::string& mosaicPath, AtomicFileWriter* table,
                           const std::string& tablePath, const FileRenamer& rename = File::TryRename);

}  // namespace pixadra
