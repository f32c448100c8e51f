#pragma once
// Finding the tile databases that a command names.
#include <cstdint>
#include <string>

namespace pixadra::cli {

enum class DatabaseState { Missing, Valid, Old, Damaged };

// Whether the folder (ending in "/") holds a database of exactly this name, and of which format
// (or with a damaged index).
DatabaseState FindDatabase(const std::string& folder, const std::string& name);

// The folder with its trailing "/"; throws CliError when it is not an existing folder.
std::string ExistingDatabaseFolder(const std::string& folder);

// Throws CliError naming the database and the folder unless it is a valid database.
void RequireValidDatabase(const std::string& folder, const std::string& name);

// Why a database of that state cannot be used: "has an index of an older format" or "has a
// damaged index (...)".
std::string UnusableIndexReason(DatabaseState state);

}  // namespace pixadra::cli
