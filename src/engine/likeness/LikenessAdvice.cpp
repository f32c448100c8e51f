/*
 * Rates a PSNR on a five-step scale and formats it as filled and open dots beside the step's word.
 * Builds the list of option words that could raise a render's likeness from its figures and
 * choices.
 */
#include "engine/likeness/LikenessAdvice.h"

#include <cmath>
#include <vector>

#include "support/Language.h"

namespace pixadra {

int LikenessStep(double psnr) {
    // The lower bound of each step above the first, in dB.
    static const double kSteps[] = {12.0, 15.0, 18.0, 21.0};
    int step = 1;
    for (double bound : kSteps) {
        // Each bound reached adds one: 16.5 dB passes 12 and 15, giving step 3; exactly 21 gives
        // 5, anything under 12 gives 1, and an infinite PSNR gives 5.
        if (psnr >= bound) ++step;
    }
    return step;
}

std::string LikenessRatingLine(const Messages& messages, double psnr) {
    const int step = LikenessStep(psnr);
    std::string scale;
    // Step 3 gives three filled dots then two open ones.
    for (int i = 1; i <= 5; ++i) scale += i <= step ? "\u25CF" : "\u25CB";  // ● filled, ○ open
    const std::string key = "LikenessStep" + std::to_string(step);
    return FormatLanguageWord(messages, "Other", "LikenessRating",
                              {scale, GetLanguageWord(messages, "Other", key)});
}

std::string LikenessAdvice(const Messages& messages, const LikenessFigures& figures,
                           const LikenessChoices& choices) {
    // Tiles held back by their use limit: cells took a farther tile than their nearest.
    const bool limitHeldBack = figures.cellsWithoutTile > 0 || figures.highestUse >= choices.useLimit;
    // More tiles is always advised, so the list is never empty.
    std::vector<const char*> keys = {"LikenessAdviceTiles"};
    if (limitHeldBack) keys.push_back("LikenessAdviceUseLimit");
    if (figures.cellsWithoutTile > 0) keys.push_back("LikenessAdviceDatabases");
    // Best assignment is only suggested when it was off.
    if (limitHeldBack && !choices.bestAssignment) keys.push_back("LikenessAdviceBestAssignment");
    if (choices.minDistance > 0) keys.push_back("LikenessAdviceMinDistance");
    if (choices.colorCorrection < 100) keys.push_back("LikenessAdviceColorCorrection");
    std::string options;
    for (const char* key : keys) {
        if (!options.empty()) options += ", ";
        options += GetLanguageWord(messages, "Other", key);
    }
    return FormatLanguageWord(messages, "Other", "LikenessAdvice", {options});
}

}  // namespace pixadra
