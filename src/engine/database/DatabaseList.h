#pragma once
// The databases of a folder, and the names a database may have.
#include <cstdint>
#include <string>
#include <vector>

namespace pixadra {

// Fills and sorts the given lists (any may be null) with the names of the folder's valid
// databases, those of an older format, and those whose index is damaged.
void ListDataBases(const std::string& folder, std::vector<std::string>* valid, std::vector<std::string>* old,
                   std::vector<std::string>* damaged = nullptr);

// Drops \ / : * ? " < > | and nothing else.
std::string CleanDataBaseName(const std::string& name);

// Tiles in the database's index: whole 562-byte records after the 30-byte header (0 when missing).
int64_t DatabaseTileCount(const std::string& databasePath);

}  // namespace pixadra
