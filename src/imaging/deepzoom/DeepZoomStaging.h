#pragma once
// Where a zoomable mosaic is made and how it comes into place. Its three parts, NAME.dzi (the
// description), NAME_files/ (the tiles, and the viewer in NAME_files/viewer/) and NAME.html (the
// page), are written into a hidden folder ".NAME.dzi.tmp-PID-XXXXXXXX/" beside the target,
// locked while its writer lives. Publishing replaces the old parts by the new ones:
//
//   1. the staging folder's file system is synced, and an empty ".NAME.dzi.old-PID-XXXXXXXX/"
//      is made beside it;
//   2. the old parts that exist move into it: the page first, then the description, then the
//      tiles;
//   3. the new parts move out of the staging folder into place: the tiles first, then the
//      description, then the page; the last of these renames is the commit point;
//   4. the old parts are removed, then the empty staging folder.
//
// Every step is one rename (or a removal after the commit point), so what a reader sees is
// always of one mosaic: a page is never there without its description and tiles, and tiles are
// whole. A failure rolls back at once (new parts back into the staging folder, old parts back
// into place); a killed writer's folders are found by the next writer into the same folder,
// which rolls them back when the commit point was not reached and finishes the clean-up when it
// was.
#include <functional>
#include <string>

namespace pixadra {

class DeepZoomStaging {
  public:
    // Called before each step of publishing with its number (from 0) and what it does: tests
    // stop the process or throw there.
    using StepHook = std::function<void(int step, const std::string& what)>;

    // `target` is the .dzi path (NAME.dzi in any case). Recovers what writers that are gone left
    // in the target's folder, then creates the staging folder. Throws FileError when the name
    // does not end in ".dzi" or the folder cannot be made.
    explicit DeepZoomStaging(const std::string& target);
    // Removes the staging folder unless it was published; a failed roll-back's folders stay
    // for the next writer.
    ~DeepZoomStaging();
    DeepZoomStaging(const DeepZoomStaging&) = delete;
    DeepZoomStaging& operator=(const DeepZoomStaging&) = delete;

    // NAME, the target's file name without ".dzi".
    const std::string& Name() const { return name_; }
    // The staging folder, ending in "/".
    const std::string& Folder() const { return staging_; }
    // The parts' file names: NAME.dzi as the target spells it, NAME_files, NAME.html.
    std::string DescriptionName() const;
    std::string TilesName() const { return name_ + "_files"; }
    std::string PageName() const { return name_ + ".html"; }

    // Replaces the old parts beside the target by those of the staging folder, which must all be
    // there: Commit(), then CleanUp().
    void Publish(const StepHook& hook = {});
    // Steps 1 to 3: the new parts are in place, the old ones aside. Throws SystemFileError naming
    // the target (with the errno of the step that failed) after putting the old parts back.
    void Commit(const StepHook& hook = {});
    // Step 4, the slow one after the commit point: removes the old parts and the staging folder.
    // Failures are left to the next writer; the destructor does it when nobody did.
    void CleanUp(const StepHook& hook = {});

  private:
    void Lock();

    std::string target_;
    std::string folder_;  // the target's folder, ending in "/" (or empty)
    std::string name_;    // NAME
    std::string stagingName_;
    std::string asideName_;
    std::string staging_;  // the hidden staging folder, ending in "/"
    std::string aside_;    // where the old parts wait while publishing, ending in "/"
    int folderFd_ = -1;    // the target's folder: every step works relative to it
    int lock_ = -1;        // the staging folder, open and locked
    int asideFd_ = -1;     // the aside folder once made
    int firstCleanUpStep_ = 0;
    bool committed_ = false;
    bool cleanedUp_ = false;
    bool keep_ = false;  // a roll-back failed: the folders hold the user's old parts
};

// Finishes or rolls back what writers that are gone left in `folder` (ending in "/"), and
// removes their staging folders. Folders of live writers (locked) stay. Never follows a link:
// only folders of the names it makes are entered, and only the parts it puts there removed.
void RecoverZoomableMosaics(const std::string& folder);

// The page NAME.html beside the pyramid NAME.dzi (the file a user opens); empty for a path that
// does not end in ".dzi" (any case).
std::string DeepZoomPagePath(const std::string& descriptionPath);

}  // namespace pixadra
