/*
 * Turns a failed picture load into a sentence from the language file. The failure's kind picks the
 * key in section "PictureLoadFailures", and the file name plus the details of that kind fill the
 * sentence's arguments. The postscript form gives an empty string when the failure carries no
 * message.
 */
#include "imaging/PictureFailureWords.h"

#include "support/Language.h"
#include "support/PathNames.h"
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
    // Damaged, and any value outside the listed kinds, falls through to the "Damaged" key, so a
    // key is always returned.
    return "Damaged";
}

}  // namespace

std::string PictureFailureSentence(const Messages& messages, const PictureLoadFailure& failure) {
    std::vector<std::string> args = {FileNameOf(failure.path)};
    if (failure.kind == PictureLoadFailureKind::TooLarge) {
        const std::string& separator = messages.decimalSeparator;
        // Width, height and ceiling follow the file name in that order, each grouped with the
        // messages' decimal separator.
        args.push_back(GroupedNumber(failure.claimedWidth, separator));
        args.push_back(GroupedNumber(failure.claimedHeight, separator));
        args.push_back(GroupedNumber(failure.ceiling, separator));
    } else if (failure.kind == PictureLoadFailureKind::Unreadable) {
        args.push_back(failure.systemReason);
    }
    return FormatLanguageWord(messages, "PictureLoadFailures", KeyOf(failure.kind), args);
}

std::string PictureFailurePostscript(const Messages& messages, const PictureLoadFailure& failure) {
    if (failure.message.empty()) return std::string();
    return PictureFailureSentence(messages, failure);
}

}  // namespace pixadra
