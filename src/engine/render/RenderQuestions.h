#pragma once
// How the render job tells the user why it declines, and asks before it goes on.
#include <string>
#include <vector>

#include "engine/render/RenderPlan.h"
#include "imaging/PictureLoader.h"
#include "support/Messages.h"

namespace pixadra {

// An information with OK; a refused picture's message ends with why it did not load.
void InformUser(const Messages& messages, const std::string& key, const std::vector<std::string>& args,
                const PictureLoadFailure& failure = {});

// Asks the warning; Enter answers No: a slip of the key must not render over a good mosaic.
bool WarningAnsweredNo(const Messages& messages, const PlanMessage& warning,
                       const std::string& postscript = {});

}  // namespace pixadra
