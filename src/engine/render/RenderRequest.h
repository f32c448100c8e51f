#pragma once
// What a render is asked to do: the picture, the databases, the tiles and the file to write.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/matching/TileMatching.h"
#include "engine/render/BandComposition.h"
#include "imaging/MosaicFormat.h"
#include "imaging/RowConsumer.h"
#include "imaging/TileShape.h"
#include "support/AtomicFileWriter.h"
#include "support/File.h"
#include "support/SystemInfo.h"

namespace pixadra {

struct RenderRequest {
    std::string inputPath;
    int32_t inputWidth = 0;  // recorded when the picture was chosen
    int32_t inputHeight = 0;
    // The mosaic's name as chosen; the format follows its extension (MosaicFormatOfName), and
    // the result gives its final form.
    std::string outputPath;
    std::string databaseFolder;  // ends in "/"
    std::vector<std::string> databaseNames;
    int32_t tileCount = 1000;
    int32_t tileWidth = 28;
    int32_t tileHeight = 21;
    int32_t useLimit = 5;
    TileShape shape = TileShape::Landscape;
    bool sourcesTable = false;
    // Fixed seed for matching; without one, matching is seeded from the clock.
    std::optional<uint64_t> seed;
    // Where the memory check reads the available memory in bytes (tests fix the figure).
    std::function<int64_t()> availableMemory = AvailableMemory;
    // The renames that put the mosaic and its table into place (tests make one fail, or end the
    // process there).
    FileRenamer rename = File::TryRename;
    int dpi = 0;       // print resolution written into the file; 0: none (a BMP keeps 3780 px/m)
    int quality = 90;  // JPEG
    int64_t bigTiffThreshold = kBigTiffThreshold;
    BandOptions bands;
    // The cache folder under which a JPEG mosaic's lossless copy is kept for a later cross-fade
    // (LosslessCopy.h); empty: no copy.
    std::string losslessCopyFolder = {};
    // More consumers of the composed rows, top to bottom (a report, a check); they see every row
    // before the files are put in place.
    std::vector<RowConsumer*> rowConsumers = {};

    // Likeness controls; each off (0, Random) gives the mosaic of a render without it.
    int32_t minDistance = 0;  // no tile twice within this many columns and rows
    TileAssignment assignment = TileAssignment::Random;
    int32_t minUses = 0;          // with the optimal assignment: every tile at least this often
    int32_t colorCorrection = 0;  // percent, 0 to 100 (see ColorCorrection)
    // The detail matching loads (or computes once) the tiles' inner detail from each database's
    // detail file (TileDetails.h); it takes the random order only.
    TileMatch match = TileMatch::Signature;
    double detailWeight = kDetailWeight;
    // The likeness figures: measured when asked or when reportPath is given, which receives
    // them as JSON (written beside it and renamed into place, after the mosaic).
    bool measureLikeness = false;
    std::string reportPath;
};

}  // namespace pixadra
