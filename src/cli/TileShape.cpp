/*
 * Maps the --shape argument to a TileShape, rejecting any other word with a usage error.
 */
#include "cli/TileShape.h"

#include "cli/ArgumentParser.h"

namespace pixadra::cli {

TileShape ParseShape(const std::string& name) {
    if (name == "square") return TileShape::Square;
    if (name == "portrait") return TileShape::Portrait;
    if (name == "landscape") return TileShape::Landscape;
    // Matching is exact: "Square" is rejected.
    throw UsageError("--shape is landscape, portrait or square, not \"" + name + "\"");
}

}  // namespace pixadra::cli
