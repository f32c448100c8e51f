#pragma once
// The inner detail of a database's tiles (see TileDetail), kept beside its index in
// "<path>.detail" so that the detail matching need not decode every stored tile for each render.
// The index and the data file are never touched. An entry belongs to a tile by the place of its
// picture in the data file and a hash of its signatures, so tiles added, deleted or replaced
// since are told apart; the file is a copy of what the stored tiles give, and anything in it
// that does not check out is computed again.
#include <cstddef>
#include <string>

#include "support/Progress.h"

namespace pixadra {

struct Session;

// The detail file's name for a database path.
std::string TileDetailPath(const std::string& databasePath);

// Fills Detail of the session's tiles from `first` on, all loaded from this database: from its
// detail file where that holds them, else computed from the stored tiles on every core (the
// label shows "ComputeTileDetails" and the bar runs over the tiles computed), after which the
// file is written anew, beside and renamed over, for all of them. A file that is missing,
// damaged or written for other tiles counts as holding none; one that cannot be written is left
// as it was (the details are still used). A stored tile that does not decode gets detail 0.
// Throws Cancelled when the session's cancel flag is set while computing.
void LoadTileDetails(Session& session, const std::string& databasePath, std::size_t first,
                     const Progress& progress = {});

// After pictures were added: the new tiles' details go into the detail file, when the database
// has one or had no index before (`wasNew`); a database whose detail file was never made gets
// it at its first render by detail instead, so adding to it never measures every older tile.
// Leaves the session's tiles as they were. Throws as LoadDataBase does.
void AddTileDetails(const Session& session, const std::string& databasePath, bool wasNew,
                    const Progress& progress = {});

}  // namespace pixadra
