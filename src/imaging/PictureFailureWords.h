#pragma once
// Why a picture did not load, in the language file's words: the dialogs that refuse a picture
// ("ErrorOpenPicture", "CanNotRenderPicture", "CanNotBlend") end with the matching sentence of
// section "PictureLoadFailures", so the user learns what to change.
#include <string>

#include "imaging/PictureLoader.h"
#include "support/Messages.h"

namespace pixadra {

// The sentence for the failure's kind, naming the file by its name; the too-large one also
// gives the claimed size and the ceiling, the unreadable one the system's reason.
std::string PictureFailureSentence(const Messages& messages, const PictureLoadFailure& failure);

// The sentence when a load failed, empty when none did (the failure's message is empty): the
// postscript of a dialog that refuses a picture.
std::string PictureFailurePostscript(const Messages& messages, const PictureLoadFailure& failure);

}  // namespace pixadra
