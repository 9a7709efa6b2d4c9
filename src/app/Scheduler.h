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

    // Runs `work` on a background thread, then `done` with its result on the main thread, unless
    // `receiver` is gone by then (a null receiver means always). `work` must not touch main-thread state.
    template <typename Result>
    void inBackground(QObject* receiver, std::function<Result()> work, std::function<void(Result)> done) {
        auto slot = std::make_shared<std::optional<Result>>();
        runInBackground(
            receiver, [slot, work = std::move(work)] { slot->emplace(work()); },
            [slot, done = std::move(done)] { done(std::move(**slot)); });
    }

    // Like inBackground, but on a thread of its own, for long work (a conversion) that must not hold
    // up the work queued by inBackground, nor wait behind it.
    template <typename Result>
    void onOwnThread(QObject* receiver, std::function<Result()> work, std::function<void(Result)> done) {
        auto slot = std::make_shared<std::optional<Result>>();
        runOnOwnThread(
            receiver, [slot, work = std::move(work)] { slot->emplace(work()); },
            [slot, done = std::move(done)] { done(std::move(**slot)); });
    }

protected:
    // Calls `call` on the main thread after `delay`.
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> call) = 0;

    // Runs `work` on a background thread, then `done` on the main thread while `receiver` lives.
    virtual void runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done) = 0;

    // Runs `work` on a thread apart from the background queue, then `done` on the main thread while
    // `receiver` lives. A scheduler without threads of its own (a test's) queues it as background work.
    virtual void runOnOwnThread(QObject* receiver, std::function<void()> work, std::function<void()> done) {
        runInBackground(receiver, std::move(work), std::move(done));
    }
};

} // namespace ostrel
