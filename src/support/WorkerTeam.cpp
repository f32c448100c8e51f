/*
 * Runs one job in parts_ parts on parts_ - 1 threads plus the caller. Run publishes the job
 * through job_, sets pending_ and increments generation_ to wake the Serve loops, runs part 0
 * itself and waits for pending_ to reach zero. Because job_ and pending_ are single shared slots,
 * Run calls must not overlap. RunEach layers index dispensing and error capture over Run. The
 * destructor sets stopping_ and bumps generation_ so each Serve returns before the join.
 */
#include "support/WorkerTeam.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace pixadra {
namespace {

// Rounds are short (tens of microseconds), so a brief spin saves the sleep and wake-up of a
// futex wait; after it the thread sleeps so that other processes get the core.
constexpr int kSpinRounds = 200;

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#else
    std::this_thread::yield();
#endif
}

// Spins first, then blocks in atomic wait on the last value seen. wait returns once the value
// differs or spuriously, and the loop checks again.
template <typename T, typename Pred>
void WaitUntil(const std::atomic<T>& value, Pred done) {
    for (int i = 0; i < kSpinRounds; ++i) {
        if (done(value.load(std::memory_order_acquire))) return;
        CpuRelax();
    }
    for (;;) {
        const T seen = value.load(std::memory_order_acquire);
        if (done(seen)) return;
        value.wait(seen, std::memory_order_acquire);
    }
}

}  // namespace

WorkerTeam::WorkerTeam(int parts) : parts_(std::max(1, parts)) {
    threads_.reserve(static_cast<std::size_t>(parts_ - 1));
    for (int part = 1; part < parts_; ++part) threads_.emplace_back([this, part] { Serve(part); });
}

WorkerTeam::~WorkerTeam() {
    // stopping_ is stored before the generation bump, so a thread that sees the new generation
    // also sees stopping_ and exits instead of running job_.
    stopping_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    for (auto& thread : threads_) thread.join();
}

int WorkerTeam::DefaultParts() {
    const unsigned cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::clamp(cores, 1u, 16u));
}

void WorkerTeam::Run(const std::function<void(int)>& job) {
    // With one part there are no threads, and the job runs inline.
    if (parts_ == 1) {
        job(0);
        return;
    }
    // job_ and pending_ are written before the generation bump, so a thread that acquires the new
    // generation sees this job and count.
    job_ = &job;
    pending_.store(parts_ - 1, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    job(0);
    // job_ points at the caller's job, so Run returns only after every part has finished with it.
    WaitUntil(pending_, [](int left) { return left == 0; });
}

void WorkerTeam::RunEach(int count, const std::function<void(int)>& job) {
    std::atomic<int> next{0};
    std::atomic<bool> failed{false};
    std::exception_ptr firstError;
    std::atomic_flag errorTaken = ATOMIC_FLAG_INIT;
    Run([&](int) {
        // Parts pull indices from the shared counter until it passes count, so faster parts take
        // more indices. After a failure each part stops pulling, and jobs already running finish.
        for (int index = next.fetch_add(1); index < count && !failed.load(); index = next.fetch_add(1)) {
            try {
                job(index);
            } catch (...) {
                // Only the first part to catch writes firstError. Run's wait for all parts orders
                // that write before the rethrow below.
                if (!errorTaken.test_and_set()) firstError = std::current_exception();
                failed.store(true);
            }
        }
    });
    if (firstError) std::rethrow_exception(firstError);
}

void WorkerTeam::Serve(int part) {
    uint64_t seen = 0;
    for (;;) {
        // seen takes the current generation, not seen + 1. Run bumps it only after the previous
        // run's parts all finished, so each bump is one run or the stop.
        WaitUntil(generation_, [seen](uint64_t g) { return g != seen; });
        seen = generation_.load(std::memory_order_acquire);
        if (stopping_.load(std::memory_order_acquire)) return;
        (*job_)(part);
        // The part that brings pending_ to zero wakes the caller blocked in Run's WaitUntil.
        if (pending_.fetch_sub(1, std::memory_order_acq_rel) == 1) pending_.notify_one();
    }
}

}  // namespace pixadra
