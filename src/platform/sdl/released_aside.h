#pragma once

#include <future>
#include <utility>
#include <vector>

namespace flagtable {

// Lets go of large things on threads of their own, so that freeing their
// megabytes (a few milliseconds for a decoded song or a movie's decoder) holds
// up no frame. What is handed over must be safe to destroy on another thread.
// The owner's destruction waits for the ones still going.
class ReleasedAside {
  public:
    // Destroys `owned` (a unique or the last shared pointer).
    template <class Pointer>
    void release(Pointer owned) {
        dropFinished();
        going_.push_back(std::async(std::launch::async,
                                    [owned = std::move(owned)]() mutable { owned.reset(); }));
    }

  private:
    void dropFinished() {
        std::erase_if(going_, [](const std::future<void>& f) {
            return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
        });
    }
    std::vector<std::future<void>> going_;
};

}  // namespace flagtable
