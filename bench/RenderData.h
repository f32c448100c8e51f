#pragma once
// What the mosaic benchmarks render from, made once per run in a temporary folder: a database of
// 2,500 photograph-like tiles and a 4000 x 3000 input picture.
#include <cstdint>
#include <string>

#include "common/Scratch.h"
#include "engine/session/CellGrid.h"
#include "engine/session/Session.h"
#include "imaging/Bitmap.h"
#include "support/Dialogs.h"

namespace pixadra {

constexpr int kDatabaseTiles = 2500;

// A photograph-like picture: gradients, a soft texture and pixel noise, so JPEG has work to do.
Bitmap NaturalPicture(int width, int height, uint32_t seed);

struct RenderData {
    testing::TempFolder scratch;
    std::string folder = scratch.Path();
    std::string input;  // folder + "input.jpg"
};
// The database "bench" (tiles of 346 x 259, what resolution 300 stores for 4:3 pictures) and
// the input picture, made on the first call.
RenderData& Rendering();

// The database loaded into the session, and a grid of columns x rows cells, each with one of the
// first `distinctTiles` tiles of the database, every tile as often as the others, in a shuffled
// order.
CellGrid PrepareComposition(Session& session, int columns, int rows, int distinctTiles);

// Answers every warning with Yes.
class AnswerYes : public DialogPresenter {
  public:
    ModalResult Present(const DialogRequest&) override { return ModalResult::Yes; }
    void PresentPlain(const std::string&) override {}
};

// The process's peak resident memory: set back to what it is now, and read in bytes.
void ResetPeakMemory();
int64_t PeakMemoryBytes();

}  // namespace pixadra
