#pragma once
// What the user has chosen so far that more than one page reads: the picture and its size, the
// mosaic file, the database folder, the databases and the adding resolution, where the file
// dialogs open, and the tiles the renders scaled. Each page writes its own choices here as its
// controls change and reads the other pages' choices from here. The window owns it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/tilecache/MemoryTileCache.h"
#include "imaging/Bitmap.h"
#include "imaging/TileShape.h"

namespace pixadra {

// Where a file dialog opens, and the name it took last (the settings keep its folder).
struct DialogFolder {
    std::string initialFolder;
    std::string lastChosen;
};

// What the database page chose; the page keeps it as its controls change, and the pages after it
// read it from here.
struct DatabaseChoice {
    bool adding = false;        // pictures are added, to an existing or a new database
    bool editing = false;       // a database is edited
    bool intoExisting = false;  // adding goes to a database that exists
    std::string addTo;          // the database pictures go to: its name, or the new one's cleaned name
    std::string edited;         // the database chosen for editing
};

// Where added pictures come from, as the source page chose.
enum class PictureSource { None, Folder, Movie };

// The tiles a render was asked for; the cross-fade finds the mosaic's cells by them.
struct RenderedTiles {
    int64_t tileCount = 0;
    TileShape shape = TileShape::Square;
};

struct WizardState {
    std::string inputPath;   // the picture to rebuild; empty while none is chosen
    int32_t inputWidth = 0;  // its size at full resolution, recorded when it was chosen
    int32_t inputHeight = 0;
    std::unique_ptr<Bitmap> previewBitmap;  // the picture fitted into Image_Preview; null once closed
    std::string outputPath;                 // the mosaic as chosen; the render gives it its ".bmp"
    std::string databaseFolder;             // the folder of all databases, ending in "/"
    std::string likenessSummary;            // the last render's likeness figures in one line; empty: none
    std::string likenessRating;             // the same in words, on a scale
    std::string likenessAdvice;             // which options would raise it; empty: none
    bool fadedSinceRender = false;          // the mosaic was cross-faded since the likeness was measured
    Bitmap mosaicPreview;                   // the finished mosaic as its file shows it, fitted; empty: none

    DatabaseChoice database;
    PictureSource pictureSource = PictureSource::None;
    // The database pictures are added to, in the database folder.
    std::string AddTargetPath() const { return databaseFolder + database.addTo; }
    // The side in pixels that added pictures and movie frames are shrunk to about the square
    // of, as the adding page's slider shows it (an existing database's own while it follows one).
    int addingResolution = 300;

    // The databases ticked on the database list, top to bottom: the tiles the mosaic may use.
    std::vector<std::string> mosaicDatabases;
    bool sourcesTable = false;  // the mosaic's sources table is wanted (file page)
    RenderedTiles lastRender;   // what the last render was asked for (options page)

    DialogFolder pictureDialog;
    DialogFolder mosaicDialog;
    DialogFolder movieDialog;

    // Tiles scaled by the renders of this session, so that rendering again after going back to
    // the options decodes none of them twice.
    std::unique_ptr<MemoryTileCache> tileCache = std::make_unique<MemoryTileCache>();
};

}  // namespace pixadra
