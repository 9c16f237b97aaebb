/*
 * Runs coroutines step by step across frames. start() takes the handle out of a Task, ties a
 * TaskRecord to its promise and runs the first step. Each co_await writes its wait into that
 * record, due() judges it, and step() resumes the coroutine up to its next wait. finish() destroys
 * the coroutine frame, while the record stays in records_ until a resumeDue() outside any step
 * removes it.
 */
#include "platform/task.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/frame_clock.h"

namespace flagtable {
namespace {

// A wait counts as over a hair early, so that a sum of float frame times that
// should equal the wait does not miss it by a rounding error.
constexpr double kWaitTolerance = 1e-6;

}  // namespace

Task& Task::operator=(Task&& other) noexcept {
    // Without this check a task moved onto itself would destroy the frame it goes on holding.
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Task::~Task() {
    if (handle_) handle_.destroy();
}

void NextFrame::await_suspend(Task::Handle handle) const noexcept {
    TaskRecord& record = *handle.promise().record;
    record.wait = TaskRecord::Wait::Frame;
    // due() holds the task back until the clock's frame is past this one.
    record.issuedFrame = record.scheduler->clock().frame();
}

void WaitSeconds::await_suspend(Task::Handle handle) const noexcept {
    TaskRecord& record = *handle.promise().record;
    const FrameClock& clock = record.scheduler->clock();
    record.wait = TaskRecord::Wait::Seconds;
    record.issuedFrame = clock.frame();
    // At 10.0 s, a wait of 0.5 gives 10.5.
    record.wakeTime = clock.now() + static_cast<double>(seconds);
}

void WaitForTask::await_suspend(Task::Handle handle) const noexcept {
    TaskRecord& record = *handle.promise().record;
    record.wait = TaskRecord::Wait::Task;
    record.issuedFrame = record.scheduler->clock().frame();
    record.awaited = task.id();
}

TaskScheduler::TaskScheduler(const FrameClock& clock, LogFn log)
    : clock_(clock), log_(std::move(log)) {}

TaskScheduler::~TaskScheduler() {
    for (auto& record : records_) {
        if (!record->finished && record->handle) record->handle.destroy();
    }
}

TaskId TaskScheduler::start(Component* owner, Task task) {
    auto handle = task.release();
    // 0 is never a task's id, as nextId_ starts at 1.
    if (!handle) return 0;
    auto record = std::make_unique<TaskRecord>();
    record->id = nextId_++;
    record->handle = handle;
    record->owner = owner;
    record->scheduler = this;
    handle.promise().record = record.get();
    // The first step may start more tasks and grow records_; the record is on the heap, so this
    // reference holds.
    TaskRecord& started = *record;
    records_.push_back(std::move(record));
    step(started);
    // The task may already have ended in its first step; its id then reads as not running.
    return started.id;
}

TaskRecord* TaskScheduler::find(TaskId id) const {
    for (const auto& record : records_) {
        if (record->id == id) return record->finished ? nullptr : record.get();
    }
    return nullptr;
}

bool TaskScheduler::isRunning(TaskId id) const { return find(id) != nullptr; }

std::size_t TaskScheduler::runningCount() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->finished; }));
}

std::size_t TaskScheduler::runningCountOwnedBy(const Component* owner) const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(), [&](const auto& r) {
        return !r->finished && r->owner == owner;
    }));
}

std::vector<const Component*> TaskScheduler::runningOwners() const {
    std::vector<const Component*> owners;
    for (const auto& record : records_) {
        if (!record->finished) owners.push_back(record->owner);
    }
    return owners;
}

void TaskScheduler::stop(TaskId id) {
    if (TaskRecord* record = find(id)) {
        // A coroutine must not be destroyed while it runs, so a task that stops itself is only
        // marked, and step() finishes it once it suspends.
        if (record->running) {
            record->stopRequested = true;
        } else {
            finish(*record);
        }
    }
}

void TaskScheduler::stopOwnedBy(const Component* owner) {
    // Indexing, not iterators: destroying a coroutine frame may start or stop tasks.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        TaskRecord& record = *records_[i];
        if (record.finished || record.owner != owner) continue;
        if (record.running) {
            record.stopRequested = true;
        } else {
            finish(record);
        }
    }
}

bool TaskScheduler::due(const TaskRecord& record) const {
    // The frame check makes even seconds(0) wait for a later frame.
    if (record.finished || record.running || record.issuedFrame >= clock_.frame()) return false;
    switch (record.wait) {
        case TaskRecord::Wait::Frame: return true;
        case TaskRecord::Wait::Seconds: return clock_.now() + kWaitTolerance >= record.wakeTime;
        // Finished, stopped and already removed tasks all read as not running.
        case TaskRecord::Wait::Task: return !isRunning(record.awaited);
        case TaskRecord::Wait::None: return false;
    }
    return false;
}

double TaskScheduler::secondsUntilDue() const {
    double soonest = std::numeric_limits<double>::infinity();
    for (const auto& record : records_) {
        if (record->finished) continue;
        if (record->wait == TaskRecord::Wait::Frame) return 0;
        // Takes off the tolerance that due() allows: a wake time of 10.5 seen at 10.2 gives
        // 0.299999.
        if (record->wait == TaskRecord::Wait::Seconds)
            soonest =
                std::min(soonest, std::max(0.0, record->wakeTime - kWaitTolerance - clock_.now()));
    }
    return soonest;
}

void TaskScheduler::resumeDue() {
    // Tasks started by these steps land past `count`, so this pass leaves them alone.
    const std::size_t count = records_.size();
    for (std::size_t i = 0; i < count; ++i) {
        TaskRecord& record = *records_[i];
        if (due(record)) step(record);
    }
    // Inside a step, an outer loop or step() still uses these records by index or reference, so
    // removal waits.
    if (resumeDepth_ == 0) {
        std::erase_if(records_, [](const auto& record) { return record->finished; });
    }
}

void TaskScheduler::step(TaskRecord& record) {
    ++resumeDepth_;
    record.running = true;
    // Cleared before the resume, because the next co_await sets the new wait during it.
    record.wait = TaskRecord::Wait::None;
    record.handle.resume();
    record.running = false;
    --resumeDepth_;
    // Read before finish(), which destroys the promise along with the frame.
    if (auto error = record.handle.promise().error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            if (log_) log_(std::string("A frame task stopped on an error: ") + e.what());
        } catch (...) {
            if (log_) log_("A frame task stopped on an unknown error");
        }
        finish(record);
        return;
    }
    // A body that has returned stays suspended at its end, so done() can still be asked and the
    // frame is destroyed here.
    if (record.handle.done() || record.stopRequested) finish(record);
}

void TaskScheduler::finish(TaskRecord& record) {
    if (record.finished) return;
    // Marked and emptied before the destroy: the destructors of the task's locals may call stop(),
    // which must find it finished already.
    record.finished = true;
    auto handle = std::exchange(record.handle, {});
    if (handle) handle.destroy();
}

}  // namespace flagtable
