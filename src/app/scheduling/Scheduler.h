#pragma once

#include "base/Date.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace ostrel {

// A call waiting in a Scheduler. Cancelling, or destroying the handle, keeps the call from running;
// an owner that keeps the handles of its calls in its fields thus never gets a call after it is gone.
// Main thread only.
class ScheduledTask {
public:
    ScheduledTask() = default;
    ScheduledTask(ScheduledTask&& other) noexcept : state_(std::exchange(other.state_, nullptr)) {}
    ScheduledTask& operator=(ScheduledTask&& other) noexcept {
        if (this != &other) {
            cancel();
            state_ = std::exchange(other.state_, nullptr);
        }
        return *this;
    }
    ScheduledTask(const ScheduledTask&) = delete;
    ScheduledTask& operator=(const ScheduledTask&) = delete;
    ~ScheduledTask() { cancel(); }

    void cancel() {
        if (state_) state_->cancelled = true;
    }

    // Scheduled, neither run nor cancelled yet.
    bool isPending() const { return state_ && !state_->cancelled && !state_->ran; }

private:
    friend class Scheduler;
    struct State {
        bool cancelled = false;
        bool ran = false;
    };
    explicit ScheduledTask(std::shared_ptr<State> state) : state_(std::move(state)) {}

    std::shared_ptr<State> state_;
};

// The kinds of background work. Each kind is served in turn on a thread of its own, so that no kind
// waits behind another and a task that blocks holds up only the tasks of its own kind.
enum class Lane {
    memory,        // the memory check's readings and its actions on other programs
    previews,      // the history panel's previews and file thumbnails
    applications,  // the installed applications for the settings' chooser
    conversions,   // the converter's work where it runs in this process (tests)
};

// Time and deferred work for the models on the main thread: the wall clock, calls after a delay on a
// monotonic clock, and work on a background thread whose result comes back to the main thread. The
// application uses QtScheduler; tests use ManualScheduler and move time themselves.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    // The current wall-clock time.
    virtual Date now() const = 0;

    // Calls `work` on the main thread once `delay` has passed, unless the handle has been cancelled
    // or destroyed by then. A zero delay still calls it later, from the event loop, never at once.
    [[nodiscard]] ScheduledTask after(std::chrono::milliseconds delay, std::function<void()> work) {
        auto state = std::make_shared<ScheduledTask::State>();
        schedule(delay, [state, work = std::move(work)] {
            if (state->cancelled || state->ran) return;
            state->ran = true;
            work();
        });
        return ScheduledTask(std::move(state));
    }

    // Runs `work` on the lane's thread after the lane's earlier work, then `done` with its result on
    // the main thread, unless `receiver` is gone by then (a null receiver means always). `work` must
    // not touch main-thread state.
    template <typename Result>
    void inBackground(Lane lane, QObject* receiver, std::function<Result()> work, std::function<void(Result)> done) {
        auto slot = std::make_shared<std::optional<Result>>();
        runInBackground(
            lane, receiver, [slot, work = std::move(work)] { slot->emplace(work()); },
            [slot, done = std::move(done)] { done(std::move(**slot)); });
    }

protected:
    // Calls `call` on the main thread after `delay`.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> call) = 0;

    // Runs `work` on the lane's thread, then `done` on the main thread while `receiver` lives.
    virtual void runInBackground(Lane lane, QObject* receiver, std::function<void()> work,
                                 std::function<void()> done) = 0;
};

} // namespace ostrel
