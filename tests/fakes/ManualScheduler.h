#pragma once

#include "scheduling/Scheduler.h"

#include <QPointer>

#include <cstdint>
#include <deque>
#include <map>
#include <utility>

namespace ostrel {

// A Scheduler for tests: time stands still until the test moves it, and background work waits until
// the test runs it, on the calling thread. Deterministic: calls due at the same moment run in the
// order they were scheduled.
class ManualScheduler final : public Scheduler {
public:
    explicit ManualScheduler(Date start = dateFromSeconds(1'700'000'000));

    Date now() const override { return wall_; }

    // Moves the wall clock alone, as a change of the system time does; waiting calls are not affected.
    void setWallClock(Date date) { wall_ = date; }

    // Moves both clocks forward by `duration`, running each call as it falls due, with the clocks
    // standing at its due time. Calls scheduled meanwhile run too when they fall due in the span.
    void advance(std::chrono::milliseconds duration);

    // Runs the calls due now, zero-delay calls included, and those they schedule for now.
    void runDue() { advance(std::chrono::milliseconds(0)); }

    // Calls waiting (cancelled ones included, as they have not been dropped yet).
    std::size_t waitingCalls() const { return calls_.size(); }

    // Background work not yet run: the work of every lane waits in one queue, in the order it was
    // started.
    std::size_t waitingWork() const { return work_.size(); }
    // The work of one lane not yet run.
    std::size_t waitingWork(Lane lane) const;

    // Runs the oldest background work and then its result's call, when its receiver still lives.
    // False when there is none.
    bool runBackgroundWork();

    // Runs background work until none is left (including work that results schedule).
    void runAllBackgroundWork() {
        while (runBackgroundWork()) {}
    }

protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override;
    void runInBackground(Lane lane, QObject* receiver, std::function<void()> work,
                         std::function<void()> done) override;

private:
    struct Work {
        Lane lane;
        bool hasReceiver;
        QPointer<QObject> receiver;
        std::function<void()> work;
        std::function<void()> done;
    };

    std::chrono::milliseconds monotonic_{0};
    Date wall_;
    std::uint64_t sequence_ = 0;
    // Keyed by due time, then by the order of scheduling.
    std::map<std::pair<std::chrono::milliseconds, std::uint64_t>, std::function<void()>> calls_;
    std::deque<Work> work_;
};

} // namespace ostrel
