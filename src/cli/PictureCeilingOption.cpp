#include "cli/PictureCeilingOption.h"

#include "cli/Command.h"
#include "engine/session/Session.h"
#include "imaging/PictureCeiling.h"

namespace pixadra::cli {

const OptionRule kMaxPixelsOption{"max-pixels", true};

namespace {

// The tiles of a database are read under the same ceiling; the largest (resolution 1000) has
// about 1000 x 1000 pixels, so a lower ceiling would refuse a database's own tiles.
constexpr int64_t kSmallestCeiling = 2'000'000;

}  // namespace

std::string MaxPixelsHelp(std::size_t column) {
    const std::string option = "  --max-pixels N";
    const std::string indent(column, ' ');
    return option + std::string(column - option.size(), ' ') + "read pictures of up to N pixels, " +
           std::to_string(kSmallestCeiling) + " to " + std::to_string(kLargestPictureCeiling) + "\n" +
           indent + "(default " + std::to_string(kDefaultPictureCeiling) +
           ", a 200-megapixel photo); pictures\n" + indent + "that claim more are not read\n";
}

void ApplyMaxPixels(const ParsedArguments& args, Session& session) {
    session.pictureCeiling =
        args.Integer(kMaxPixelsOption.name, kDefaultPictureCeiling, kSmallestCeiling, kLargestPictureCeiling);
}

std::string PictureRefusal(const PictureLoadFailure& failure) {
    if (failure.kind == PictureLoadFailureKind::TooLarge)
        return failure.message + "; --max-pixels raises the limit";
    return failure.message;
}

void RefusePicture(const PictureLoadFailure& failure) {
    throw CliError(PictureRefusal(failure));
}

}  // namespace pixadra::cli
