/*
 * Keeps a list of listeners and calls them in the order they subscribed. subscribe() files a
 * listener under a new id and returns a Subscription whose closure erases that id. The closure
 * holds the list weakly, so a Subscription may outlive its Signal.
 */
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace flagtable {

// Withdraws its subscription when destroyed, so a listener that goes away is
// never called again.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> withdraw) : withdraw_(std::move(withdraw)) {}
    // The source is left empty, so just one of the two withdraws.
    Subscription(Subscription&& other) noexcept : withdraw_(std::exchange(other.withdraw_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            withdraw_ = std::exchange(other.withdraw_, {});
        }
        return *this;
    }
    ~Subscription() { reset(); }
    void reset() {
        // Emptied before the call, so a withdrawal that leads back here finds nothing to do.
        if (withdraw_) std::exchange(withdraw_, {})();
    }

  private:
    std::function<void()> withdraw_;
};

template <class... Args>
class Signal {
  public:
    Subscription subscribe(std::function<void(Args...)> listener) {
        const auto id = nextId_++;
        listeners_->push_back({id, std::move(listener)});
        std::weak_ptr<List> weak = listeners_;
        return Subscription([weak, id] {
            if (auto list = weak.lock())
                std::erase_if(*list, [id](const auto& l) { return l.id == id; });
        });
    }

    // Listeners added or withdrawn while emitting take effect from the next emit.
    void emit(Args... args) const {
        // A listener may subscribe or withdraw while it is called, which would invalidate
        // iterators into the live list.
        const List snapshot = *listeners_;
        for (const auto& listener : snapshot) {
            // A listener withdrawn earlier in this pass is skipped, though the copy still holds
            // it.
            const bool stillThere = std::any_of(listeners_->begin(), listeners_->end(),
                                                [&](const auto& l) { return l.id == listener.id; });
            if (stillThere) listener.fn(args...);
        }
    }

    std::size_t size() const { return listeners_->size(); }

  private:
    struct Listener {
        unsigned long id;
        std::function<void(Args...)> fn;
    };
    using List = std::vector<Listener>;
    std::shared_ptr<List> listeners_ = std::make_shared<List>();
    unsigned long nextId_ = 1;
};

}  // namespace flagtable
