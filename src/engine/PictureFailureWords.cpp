/*
 * Builds the sentence shown for a failed picture load from the "PictureLoadFailures" language
 * section, keyed by the failure kind. The file name always comes first. TooLarge adds the claimed
 * size and the ceiling, and Unreadable adds the system's reason. WithPictureFailure appends that
 * sentence to another message after a blank line.
 */
#include "engine/PictureFailureWords.h"

#include "imaging/PictureCeiling.h"
#include "support/Language.h"
#include "support/Text.h"

namespace pixadra {

namespace {

const char* KeyOf(PictureLoadFailureKind kind) {
    switch (kind) {
        case PictureLoadFailureKind::Missing:
            return "Missing";
        case PictureLoadFailureKind::UnknownFormat:
            return "UnknownFormat";
        case PictureLoadFailureKind::TooLarge:
            return "TooLarge";
        case PictureLoadFailureKind::OutOfMemory:
            return "OutOfMemory";
        case PictureLoadFailureKind::Unreadable:
            return "Unreadable";
        case PictureLoadFailureKind::Damaged:
            break;
    }
    // Damaged and any value outside the listed cases end here, so a key is always returned.
    return "Damaged";
}

}  // namespace

std::string PictureFailureSentence(const PictureLoadFailure& failure) {
    std::vector<std::string> args = {FileNameOf(failure.path)};
    if (failure.kind == PictureLoadFailureKind::TooLarge) {
        // These become arguments 1 and 2, after the file name.
        args.push_back(PixelSizeText(failure.claimedWidth, failure.claimedHeight));
        args.push_back(PixelCountText(failure.ceiling));
    } else if (failure.kind == PictureLoadFailureKind::Unreadable) {
        args.push_back(failure.systemReason);
    }
    return FormatLanguageWord("PictureLoadFailures", KeyOf(failure.kind), args);
}

std::string WithPictureFailure(const std::string& text, const PictureLoadFailure& failure) {
    // With an empty message field, text comes back unchanged and no sentence is built, whatever
    // the kind.
    if (failure.message.empty()) return text;
    return text + "\r\n\r\n" + PictureFailureSentence(failure);
}

}  // namespace pixadra
