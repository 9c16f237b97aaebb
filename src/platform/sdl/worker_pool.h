#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace flagtable {

// A few threads that share out a batch of independent jobs with the thread
// that hands them over, for the painter's frames that find many shapes' pixels
// at once (the camera's zoom). Between batches the threads sleep: a still
// screen wakes none of them. They are started with the first batch and joined
// when the pool goes.
class WorkerPool {
  public:
    // Threads besides the caller's, at most `extra`, and fewer on a machine of
    // fewer cores.
    explicit WorkerPool(std::size_t extra);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Workers, the caller's thread included: `worker` below is under this.
    std::size_t workers() const { return extra_ + 1; }
    // Calls `work(job, worker)` once for each job below `count`, on the
    // pool's threads and the caller's; returns when every call has.
    void run(std::size_t count,
             const std::function<void(std::size_t job, std::size_t worker)>& work);

  private:
    void serve(std::size_t worker);
    void takeJobs(std::size_t worker);

    std::size_t extra_;
    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, finished_;
    const std::function<void(std::size_t, std::size_t)>* work_ = nullptr;
    std::size_t count_ = 0;
    std::size_t next_ = 0;  // the next job to take, under the mutex
    std::size_t done_ = 0;  // jobs of this batch that have returned
    std::uint64_t batch_ = 0;
    bool stopping_ = false;
};

}  // namespace flagtable
