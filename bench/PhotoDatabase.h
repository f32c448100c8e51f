#pragma once
// The database of real-photo tiles that the render benchmarks use: made once per run in a
// temporary folder.
#include <string>

#include "common/Scratch.h"

namespace pixadra {

constexpr int kPhotoTiles = 2000;

struct PhotoData {
    testing::TempFolder scratch;
    std::string folder = scratch.Path();
    std::string input;  // folder + "input.bmp"
    bool present = false;
};

// The database "photos": 2,000 windows of random place and size (4:3) cut from the conformance
// photographs and stored as the program stores pictures (resolution 300); the input picture:
// the largest photograph enlarged to 2,560 x 1,920. `present` is false without the photographs.
PhotoData& Photos();

}  // namespace pixadra
