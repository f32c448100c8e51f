/*
 * Runs a pool of workers that each claim the next picture index under a shared mutex, prepare that
 * picture unlocked, and park the result in a ring of window_ slots. The caller takes results
 * strictly in index order. The counters next_ and taken_ and the slots are shared state guarded by
 * mutex_. room_ wakes workers when a slot is freed, and ready_ wakes the taker when a slot is
 * filled.
 */
#include "engine/adding/TilePipeline.h"

#include <algorithm>
#include <utility>

namespace pixadra {

TilePipeline::TilePipeline(std::size_t count, int threads, int perThread, Prepare prepare)
    : count_(count),
      window_(static_cast<std::size_t>(std::max(1, threads) * std::max(1, perThread))),
      prepare_(std::move(prepare)),
      slots_(window_) {
    threads_.reserve(static_cast<std::size_t>(std::max(1, threads)));
    try {
        for (int t = 0; t < std::max(1, threads); ++t) threads_.emplace_back([this] { Work(); });
    } catch (...) {
        Stop();  // a thread that could not be started: the others must not outlive us
        throw;
    }
}

TilePipeline::~TilePipeline() {
    Stop();
}

void TilePipeline::Stop() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& thread : threads_) {
        if (thread.joinable()) thread.join();
    }
}

void TilePipeline::Work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Picture i may start once picture i - window has been taken: its slot is free then.
        room_.wait(lock, [this] { return stopping_ || next_ >= count_ || next_ < taken_ + window_; });
        if (stopping_ || next_ >= count_) return;
        const std::size_t index = next_++;
        lock.unlock();
        PreparedTile tile;
        try {
            tile = prepare_(index);
        } catch (...) {
            tile = PreparedTile{};
            // The exception is kept in the slot rather than ending the worker, so Take still finds
            // this index's slot filled and can raise the error in turn.
            tile.error = std::current_exception();
        }
        lock.lock();
        slots_[index % window_] = std::move(tile);
        ready_.notify_all();
    }
}

PreparedTile TilePipeline::Take(std::size_t index) {
    std::unique_lock<std::mutex> lock(mutex_);
    std::optional<PreparedTile>& slot = slots_[index % window_];
    ready_.wait(lock, [&slot] { return slot.has_value(); });
    PreparedTile tile = std::move(*slot);
    slot.reset();
    // Moving taken_ past this index widens what workers may start, which is why room_ is notified
    // once the lock is released.
    taken_ = index + 1;
    lock.unlock();
    room_.notify_all();
    return tile;
}

}  // namespace pixadra
