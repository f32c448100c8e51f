#pragma once
// Pictures made ready to be stored on worker threads, handed out in list order, so the calling
// thread can store them exactly as the one-by-one loop does while the decoding runs on every
// core.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/database/IndexFormat.h"
#include "imaging/Bitmap.h"

namespace pixadra {

// What storing a picture needs, made without touching the database: its tile's JPEG and the
// record's three signatures (Source, FileName, offset and size are filled in when it is stored).
struct PreparedTile {
    bool accepted = false;        // false: the picture is skipped (does not load, too small, no tile)
    bool unreadable = false;      // skipped because it did not load
    bool profileIgnored = false;  // it loaded, but its colour profile could not be used
    std::vector<uint8_t> jpeg;
    IndexRecord record;
    Bitmap reduced;            // the reduced picture, kept only when it is to be previewed
    std::exception_ptr error;  // an error while preparing, raised when the picture's turn comes
};

class TilePipeline {
  public:
    using Prepare = std::function<PreparedTile(std::size_t index)>;

    // Starts `threads` workers that prepare pictures 0 .. count - 1, at most `perThread` per
    // worker ahead of the one taken last, so memory stays bounded.
    TilePipeline(std::size_t count, int threads, int perThread, Prepare prepare);
    // Lets the pictures being prepared finish, discards them and stops the workers.
    ~TilePipeline();
    TilePipeline(const TilePipeline&) = delete;
    TilePipeline& operator=(const TilePipeline&) = delete;

    // The prepared picture `index`, waiting for it; call with 0, 1, 2, ... in turn.
    PreparedTile Take(std::size_t index);

  private:
    void Work();
    void Stop();

    const std::size_t count_;
    const std::size_t window_;
    const Prepare prepare_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;
    std::size_t next_ = 0;   // the next picture a worker takes
    std::size_t taken_ = 0;  // pictures below this one have been handed out
    bool stopping_ = false;
    std::vector<std::optional<PreparedTile>> slots_;  // picture i in slot i % window_
    std::vector<std::thread> threads_;
};

}  // namespace pixadra
