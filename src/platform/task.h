#pragma once

// Frame tasks: C++20 coroutines owned by a component.
//
// A task is created suspended and does nothing until its owner starts it
// (`Component::startTask`); its first step then runs at once, inside that
// call. Each `co_await nextFrame()` or `co_await seconds(s)` hands control back
// to the scheduler, which resumes the task in the frame loop's task phase of a
// later frame: the next frame, or the first frame whose clock has advanced by at
// least `s` since the wait began. Tasks due in the same frame resume in the order
// in which they were started. A task ends when its body returns, when its owner
// stops its tasks, when the owner's object is deactivated or destroyed; stopping
// destroys the coroutine frame (its locals are released) and wakes every task
// that awaits it with `co_await untilDone(handle)`.
//
// Rules that keep tasks safe:
// - A task awaits only the runtime's own awaiters (`nextFrame`, `seconds`,
//   `untilDone`); anything else would never be resumed, so it does not compile.
// - A task is a member function of its owner (or a free function given what it
//   needs), never a lambda with captures: the captures live in the lambda, which
//   is gone long before the task's later steps run.
// - What a task refers to must outlive it. Its owner's own members always do;
//   when a task of one component uses another component, either both belong to
//   one object, or the other one's end stops the task (for instance the owner
//   stops its tasks from the other's `onDestroy`, or the task checks a handle).
// - A task that is made but not started does nothing: `Task` is [[nodiscard]].

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// Libraries from before C++20 coroutines have them under std::experimental only.
#if __has_include(<coroutine>)
#include <coroutine>
namespace flagtable::coro {
using std::coroutine_handle;
using std::suspend_always;
}  // namespace flagtable::coro
#else
#include <experimental/coroutine>
namespace flagtable::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
}  // namespace flagtable::coro
#endif

namespace flagtable {

class Component;
class FrameClock;
struct TaskRecord;
struct NextFrame;
struct WaitSeconds;
struct WaitForTask;

template <class T>
inline constexpr bool kRuntimeAwaiter =
    std::is_same_v<T, NextFrame> || std::is_same_v<T, WaitSeconds> ||
    std::is_same_v<T, WaitForTask>;

class [[nodiscard]] Task {
  public:
    struct promise_type {
        TaskRecord* record = nullptr;
        std::exception_ptr error;
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        template <class Awaiter>
        Awaiter&& await_transform(Awaiter&& awaiter) noexcept {
            static_assert(kRuntimeAwaiter<std::remove_cvref_t<Awaiter>>,
                          "a frame task awaits only nextFrame(), seconds(s) or untilDone(task)");
            return std::forward<Awaiter>(awaiter);
        }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task();

    Handle release() { return std::exchange(handle_, {}); }

  private:
    explicit Task(Handle handle) : handle_(handle) {}
    Handle handle_;
};

using TaskId = std::uint64_t;

struct TaskRecord {
    enum class Wait { None, Frame, Seconds, Task };

    TaskId id = 0;
    Task::Handle handle;
    Component* owner = nullptr;
    class TaskScheduler* scheduler = nullptr;
    Wait wait = Wait::None;
    std::uint64_t issuedFrame = 0;
    double wakeTime = 0;
    TaskId awaited = 0;
    bool running = false;
    bool finished = false;
    bool stopRequested = false;
};

class TaskScheduler {
  public:
    using LogFn = std::function<void(std::string_view)>;
    TaskScheduler(const FrameClock& clock, LogFn log);
    ~TaskScheduler();

    TaskId start(Component* owner, Task task);
    void stopOwnedBy(const Component* owner);
    void stop(TaskId id);
    bool isRunning(TaskId id) const;
    std::size_t runningCount() const;
    std::size_t runningCountOwnedBy(const Component* owner) const;
    // The owner of every task still running, once per task (checks that none outlives it).
    std::vector<const Component*> runningOwners() const;

    // Resumes every task whose wait is over; tasks started meanwhile wait for a later frame.
    void resumeDue();
    // Game seconds from now until a task's wait is over: 0 when one awaits the
    // next frame, infinity when none waits for time (one awaiting another task
    // follows that one).
    double secondsUntilDue() const;

    const FrameClock& clock() const { return clock_; }

  private:
    TaskRecord* find(TaskId id) const;
    bool due(const TaskRecord& record) const;
    void step(TaskRecord& record);
    void finish(TaskRecord& record);

    const FrameClock& clock_;
    LogFn log_;
    std::vector<std::unique_ptr<TaskRecord>> records_;
    TaskId nextId_ = 1;
    int resumeDepth_ = 0;
};

// A started task, for asking whether it still runs or for stopping it.
class TaskHandle {
  public:
    TaskHandle() = default;
    TaskHandle(TaskScheduler* scheduler, TaskId id) : scheduler_(scheduler), id_(id) {}
    bool running() const { return scheduler_ && scheduler_->isRunning(id_); }
    void stop() const {
        if (scheduler_) scheduler_->stop(id_);
    }
    TaskId id() const { return id_; }

  private:
    TaskScheduler* scheduler_ = nullptr;
    TaskId id_ = 0;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

struct WaitForTask {
    TaskHandle task;
    bool await_ready() const noexcept { return !task.running(); }
    void await_suspend(Task::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

inline NextFrame nextFrame() {
    return {};
}
inline WaitSeconds seconds(float s) {
    return {s};
}
inline WaitForTask untilDone(TaskHandle task) {
    return {task};
}

}  // namespace flagtable
