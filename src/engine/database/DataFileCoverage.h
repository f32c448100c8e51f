#pragma once
// Whether a database's data file still holds the data of the tiles its index lists. A data file
// cut short (an interrupted copy, a disk error) or gone must not take new tiles: they would be
// stored where the index places the old ones, and a render would paint the new bytes.
#include <cstdint>
#include <string>

namespace pixadra {

// Throws FileError when the data file, `dataSize` bytes long (`dataMissing`: it was not there),
// ends before the data of the last tile of "<databasePath>.idx". The message names the tiles
// whose data lies beyond its end, by their numbers on the edit page, and says what to do. Only
// the last record is read when all is well (tiles lie in the data file in the index's order);
// an index that is missing, damaged or of an older format is left to the other checks.
void RequireDataCoversIndex(const std::string& databasePath, int64_t dataSize, bool dataMissing);

}  // namespace pixadra
