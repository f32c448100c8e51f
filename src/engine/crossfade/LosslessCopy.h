#pragma once
// A JPEG mosaic's pixels as they were composed, kept losslessly (PNG) in the user's cache
// folder, so that a cross-fade starts from them and not from the JPEG's approximations: the
// mosaic then loses detail once, when the faded result is encoded, not twice. The copy is only
// ever a copy: it is named after the bytes of the JPEG it belongs to (size and two checksums),
// so a JPEG that was changed or replaced since finds none, and it ends in a text of the JPEG's
// 128-bit hash, so a copy put under another JPEG's name is not used; a damaged copy fails its own PNG
// checksums while it is read, and the cross-fade then starts again from the JPEG. Only the
// newest few copies are kept.
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/RowConsumer.h"

namespace pixadra {

class PngRowWriter;

constexpr int kLosslessCopiesKept = 4;

// Writes the copy beside the mosaic's other consumers. Never throws: a copy that cannot be made
// (no cache folder, a full disk) is not made, and the render goes on without it.
class LosslessCopyWriter : public RowConsumer {
  public:
    LosslessCopyWriter(const std::string& cacheFolder, const std::string& mosaicPath, int64_t width,
                       int64_t height);
    ~LosslessCopyWriter() override;
    void AddRows(const uint8_t* rows, std::size_t stride, int count) override;
    // Once the mosaic file is in place: the copy goes into place under the mosaic's
    // fingerprint, and copies beyond the newest few are removed.
    void Publish();
    bool Made() const { return made_; }

  private:
    std::string folder_;
    std::string mosaicPath_;
    std::unique_ptr<PngRowWriter> png_;
    bool made_ = false;
};

// The copy kept for the mosaic file as it is now, or empty when there is none.
std::string FindLosslessCopy(const std::string& cacheFolder, const std::string& mosaicPath);

}  // namespace pixadra
