#include "engine/render/MosaicReplacement.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "support/Errors.h"
#include "support/FileSystem.h"
#include "support/HiddenTemporary.h"

namespace pixadra {
namespace {

// A file or a link at `path`, but not a folder: what an earlier table may be.
bool TableStandsAt(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

[[noreturn]] void Fail(const std::string& what, int error) {
    throw SystemFileError(what + ": " + std::strerror(error), error);
}

// The mosaic completes and publishes through these, whatever writes it.
void Replace(const std::string& mosaicPath, const std::function<void()>& completeMosaic,
             const std::function<int(const FileRenamer&)>& publishMosaic,
             const std::function<std::string()>& publishFailure, const std::function<void()>& finishMosaic,
             AtomicFileWriter* table, const std::string& tablePath, const FileRenamer& rename) {
    completeMosaic();
    if (table != nullptr) table->Complete();

    // Killed from here on, the earlier mosaic stands without a table, and the next writer in the
    // folder removes the hidden one.
    std::string earlierTable;
    if (TableStandsAt(tablePath)) {
        earlierTable = HiddenTemporaryPath(tablePath);
        if (const int error = rename(tablePath, earlierTable); error != 0) {
            Fail("Cannot write \"" + mosaicPath + "\": the earlier sources table \"" + tablePath +
                     "\" cannot be moved aside",
                 error);
        }
    }
    if (const int error = publishMosaic(rename); error != 0) {
        // Should even that fail, the hidden table goes with the next writer in the folder.
        if (!earlierTable.empty()) rename(earlierTable, tablePath);
        // The writer's own words name the file that failed and why, where it has them.
        if (const std::string failure = publishFailure(); !failure.empty())
            throw SystemFileError(failure, error);
        Fail("Cannot write \"" + mosaicPath + "\"", error);
    }
    // The new table comes into place before the earlier table and the earlier mosaic's remains
    // are removed (a slow step for a zoomable mosaic of many tiles), so a kill meanwhile leaves
    // the new pair whole.
    if (table != nullptr) {
        if (const int error = table->TryPublish(rename); error != 0) {
            if (!earlierTable.empty()) RemoveFile(earlierTable);
            finishMosaic();
            Fail("Cannot write \"" + tablePath + "\" (the mosaic \"" + mosaicPath + "\" is complete)", error);
        }
    }
    if (!earlierTable.empty()) RemoveFile(earlierTable);
    finishMosaic();
}

}  // namespace

void ReplaceMosaicAndTable(AtomicFileWriter& mosaic, AtomicFileWriter* table, const std::string& tablePath,
                           const FileRenamer& rename) {
    Replace(
        mosaic.Target(), [&] { mosaic.Complete(); },
        [&](const FileRenamer& renamer) { return mosaic.TryPublish(renamer); }, [] { return std::string(); },
        [] {}, table, tablePath, rename);
}

void ReplaceMosaicAndTable(PictureWriter& mosaic, const std::string& mosaicPath, AtomicFileWriter* table,
                           const std::string& tablePath, const FileRenamer& rename) {
    Replace(
        mosaicPath, [&] { mosaic.Complete(); },
        [&](const FileRenamer& renamer) { return mosaic.TryPublish(renamer); },
        [&] { return mosaic.PublishFailure(); }, [&] { mosaic.FinishPublishing(); }, table, tablePath,
        rename);
}

}  // namespace pixadra
