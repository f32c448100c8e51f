/*
 * Builds the add summary from words of the language file's "Other" section. It starts with added
 * and found counts and the added counts per format. Skip reasons with nonzero counts, ignored
 * profiles and, for a cancelled run, the count not reached follow. Items within a group are joined
 * with ", " and groups with "; ".
 */
#include "AddSummary.h"

#include <string>
#include <vector>

#include "engine/adding/AddPictures.h"
#include "support/Language.h"

namespace pixadra {

QString AddSummary(const Messages& messages, const AddingCounts& counts) {
    // Fills one count into a word with a single "%s".
    const auto word = [&messages](const char* key, int64_t count) {
        return FormatLanguageWord(messages, "Other", key, {std::to_string(count)});
    };
    std::string text = FormatLanguageWord(messages, "Other", "AddSummary",
                                          {std::to_string(counts.added), std::to_string(counts.found)});
    std::string formats;
    for (const auto& [format, count] : counts.addedByFormat)
        formats += (formats.empty() ? "" : ", ") + std::to_string(count) + " " + format;
    if (!formats.empty())
        text += " (" + FormatLanguageWord(messages, "Other", "AddSummaryFormats", {formats}) + ")";
    // Only the reasons that occurred.
    std::string skipped;
    const std::pair<const char*, int64_t> reasons[] = {{"SkippedInDataBase", counts.alreadyInDatabase},
                                                       {"SkippedTooSmall", counts.tooSmall},
                                                       {"SkippedUnreadable", counts.unreadable}};
    // With tooSmall 3, unreadable 1 and nothing already in the database, only the two nonzero
    // words appear, in this fixed order.
    for (const auto& [key, count] : reasons) {
        if (count == 0) continue;
        skipped += (skipped.empty() ? "" : ", ") + word(key, count);
    }
    if (!skipped.empty())
        text += "; " + FormatLanguageWord(messages, "Other", "AddSummarySkipped", {skipped});
    if (counts.profilesIgnored > 0) text += "; " + word("AddSummaryProfilesIgnored", counts.profilesIgnored);
    // The count not reached comes from AddingCounts::NotReached and is shown only for a cancelled
    // run.
    if (counts.cancelled) text += "; " + word("AddSummaryCancelled", counts.NotReached());
    return QString::fromStdString(text);
}

}  // namespace pixadra
