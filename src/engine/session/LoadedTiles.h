#pragma once
// The tiles in memory: the session's list that the render, the edit page and the
// synchronisation load what they need into.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/session/ColorSignature.h"

namespace pixadra {

struct TDataBaseTile {
    std::array<ColorSignature, 3> Signatures{};  // by shape code: square, portrait, landscape
    int32_t UseCount = 0;
    std::string Source;
    std::string FileName;
    std::string DataBaseName;
    int32_t DataOffset = 0;
    int32_t DataSize = 0;
};

// Entries may be empty (deleted on the edit page, or found again by a synchronisation).
using LoadedTileList = std::vector<std::unique_ptr<TDataBaseTile>>;

}  // namespace pixadra
