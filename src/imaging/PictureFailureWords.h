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

// `text` followed by the sentence in a paragraph of its own; `text` alone when no load failed
// (the failure's message is empty).
std::string WithPictureFailure(const Messages& messages, const std::string& text,
                               const PictureLoadFailure& failure);

}  // namespace pixadra
