#pragma once
// Turning picture files into tiles of a database: each picture reduced to the database
// resolution with one colour signature per tile shape.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/PreviewImage.h"
#include "support/Errors.h"
#include "support/Progress.h"
#include "support/SystemInfo.h"

namespace pixadra {

struct Session;

// An add run that stopped at an error while storing its pictures: the message is the error's
// followed by the number of tiles stored before it, which stay in the database.
class AddingStopped : public FileError {
  public:
    AddingStopped(const std::string& cause, int64_t stored);
    const std::string& Cause() const { return cause_; }
    int64_t Stored() const { return stored_; }

  private:
    std::string cause_;
    int64_t stored_;
};

// How AddPicturesToDatabase makes a folder's pictures into tiles.
struct AddingOptions {
    bool recursive = false;                        // the subfolders' pictures too
    bool synchronise = false;                      // skip the pictures the database holds already
    bool preview = false;                          // show each reduced picture and process events
    PreviewImage* previewImage = nullptr;          // where the preview is shown (none: events only)
    int64_t targetArea = 0;                        // pixels a picture is reduced to
    int64_t minArea = 0;                           // smaller pictures are skipped
    std::function<int64_t()> clock = TickCountMs;  // times the speed shown every two seconds
    int threads = 0;                               // workers; 0: one per core, 1: the one-by-one loop
    // A JPEG is decoded at the smallest of libjpeg-turbo's scales (1/2, 1/4, 1/8) that leaves it
    // at least twice the size it is reduced to, then reduced to that same size; off: at full size.
    bool quickDecode = false;
    // Told once, with the words of "WaitForDataBase", when the run waits for another writer
    // (beside the label, which shows them when the progress has one).
    std::function<void(const std::string&)> waitNotice = nullptr;
};

// What became of the pictures of one add run; found = alreadyInDatabase + added + tooSmall +
// unreadable + NotReached().
struct AddingCounts {
    int64_t found = 0;              // picture files in the folder (and its subfolders)
    int64_t alreadyInDatabase = 0;  // skipped when synchronising: the database holds them already
    int64_t added = 0;              // stored as tiles
    int64_t tooSmall = 0;           // below the minimum area, or no tile shape can be cut from them
    int64_t unreadable = 0;         // did not load as a picture
    // The added pictures by the format their names say (PictureFormatName: "JPEG", "HEIF", ...).
    std::map<std::string, int64_t> addedByFormat{};
    int64_t profilesIgnored = 0;  // pictures that loaded with a colour profile that could not be used
    bool cancelled = false;       // the cancel flag ended the run before its last picture
    // The pictures a cancelled run did not look at.
    int64_t NotReached() const { return found - alreadyInDatabase - added - tooSmall - unreadable; }
};

// Adds every picture of the folder (and its subfolders when `recursive`) to the database,
// skipping those it already holds when `synchronise` (decided once the write lock is taken, so
// nothing for a database that has no index yet). The database's write lock is held for the
// whole run; while another writer holds it the label (and `waitNotice`) says so and the run
// waits, or gives up (storing nothing) when the session's cancel flag is set. A data file that
// ends before the data of the index's tiles is refused before anything else (FileError). The
// flag is read before each picture; the label shows the speed every two seconds (timed by
// `clock`). Returns what became of the pictures found. An error while storing ends the run with
// AddingStopped (tiles stored before stay); an error before the first picture (synchronising,
// the lock) comes as it is. `threads` workers (0: one per core) make the pictures into tiles
// while the calling thread stores them in list order, with the same bytes, progress and
// cancelling as one thread, which is the one-by-one loop.
AddingCounts AddPicturesToDatabase(Session& session, const std::string& folder,
                                   const std::string& databasePath, const AddingOptions& options,
                                   const Progress& progress = {});

// Loads one picture file and adds it; false (silently) when it does not load or is too small.
bool AddPictureFile(Session& session, const std::string& picturePath, const std::string& databasePath,
                    int64_t targetArea, bool preview, PreviewImage* previewImage, int64_t minArea,
                    const std::function<void()>& processEvents = {});

// Reduces the bitmap in place and appends it as a tile; false (nothing stored) when it has
// fewer than minArea pixels, a shape crop of it would be empty, or a side of the reduced
// picture is beyond a JPEG file's. With `preview`, the reduced picture is shown (errors ignored)
// and events are processed. The tile's description is `description`, or when that is empty the
// one the sources list of the picture's folder gives.
bool AddPicture(Session& session, Bitmap& bitmap, const std::string& picturePath,
                const std::string& databasePath, int64_t targetArea, bool preview, PreviewImage* previewImage,
                int64_t minArea, const std::function<void()>& processEvents = {},
                const std::string& description = {});

}  // namespace pixadra
