/*
 * Shares a batch of jobs between sleeping threads and the caller. run() publishes the work and
 * resets the counters under mutex_, raises batch_ and wakes the threads. They and the caller, as
 * worker 0, claim job numbers in takeJobs() until none are left.
 */
#include "platform/sdl/worker_pool.h"

#include <algorithm>

namespace flagtable {

// hardware_concurrency() may return 0, which counts as one core and so no extra threads; two cores
// allow one.
WorkerPool::WorkerPool(std::size_t extra)
    : extra_(std::min<std::size_t>(extra, std::max(1u, std::thread::hardware_concurrency()) - 1)) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void WorkerPool::run(std::size_t count, const std::function<void(std::size_t, std::size_t)>& work) {
    if (count == 0) return;
    if (extra_ == 0 || count == 1) {
        for (std::size_t job = 0; job < count; ++job) work(job, 0);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        while (threads_.size() < extra_)
            threads_.emplace_back(&WorkerPool::serve, this, threads_.size() + 1);
        work_ = &work;
        count_ = count;
        next_ = 0;
        done_ = 0;
        ++batch_;
    }
    wake_.notify_all();
    takeJobs(0);
    // A thread that wakes late finds nothing left: the batch does not wait for it.
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return done_ == count_; });
    work_ = nullptr;
}

void WorkerPool::serve(std::size_t worker) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            // Comparing batch numbers catches a batch announced while this thread was not yet
            // waiting, and sends a spurious wake back to sleep.
            wake_.wait(lock, [&] { return stopping_ || batch_ != seen; });
            if (stopping_) return;
            seen = batch_;
        }
        takeJobs(worker);
    }
}

void WorkerPool::takeJobs(std::size_t worker) {
    std::unique_lock lock(mutex_);
    while (next_ < count_) {
        const std::size_t job = next_++;
        const auto* work = work_;
        // Unlocked so that jobs overlap; done_ rises only after the call returns, so run() cannot
        // leave early.
        lock.unlock();
        (*work)(job, worker);
        lock.lock();
        if (++done_ == count_) finished_.notify_one();
    }
}

}  // namespace flagtable
