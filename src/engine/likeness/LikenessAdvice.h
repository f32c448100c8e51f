#pragma once
// The likeness of a mosaic in words a user can judge: a rating on a scale of five from the PSNR,
// and which of the render's options would raise it.
#include <cstdint>
#include <string>

#include "engine/likeness/LikenessReport.h"
#include "support/Messages.h"

namespace pixadra {

// The step of the scale, 1 (weak) to 5 (excellent). Photo mosaics mostly lie between 12 and
// 21 dB: below 12 the picture is hard to make out, from 21 on it shows in every part.
int LikenessStep(double psnr);

// "Ähnlichkeit zum Bild: ●●●○○ gut" ("LikenessRating" of "Other" with the scale and the step's
// word "LikenessStep1" ... "LikenessStep5").
std::string LikenessRatingLine(const Messages& messages, double psnr);

// What the render was asked for, as far as the likeness depends on it.
struct LikenessChoices {
    int32_t useLimit = 5;
    int32_t minDistance = 0;
    int32_t colorCorrection = 0;  // percent
    bool bestAssignment = false;
};

// "Mehr Ähnlichkeit bringen: ..." ("LikenessAdvice" of "Other") with the options that would
// raise the likeness of this render: more tiles always; a higher use limit, and the best
// assignment, where the limit held tiles back; more databases where cells stayed white; a
// smaller minimum distance and more colour correction where they are not at their best.
std::string LikenessAdvice(const Messages& messages, const LikenessFigures& figures,
                           const LikenessChoices& choices);

}  // namespace pixadra
