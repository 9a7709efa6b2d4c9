/*
 * Keeps delayed calls in a map sorted by due time and background work in a queue, and runs neither
 * by itself. Time passes only in advance, which steps the monotonic clock from one due call to the
 * next and moves the wall clock by the same spans. Work and its result's call run together in
 * runBackgroundWork, on the caller's thread.
 */
#include "ManualScheduler.h"

#include <algorithm>

namespace ostrel {

ManualScheduler::ManualScheduler(Date start) : wall_(start) {}

void ManualScheduler::schedule(std::chrono::milliseconds delay, std::function<void()> call) {
    if (delay < std::chrono::milliseconds(0)) delay = std::chrono::milliseconds(0);
    calls_.emplace(std::make_pair(monotonic_ + delay, sequence_++), std::move(call));
}

void ManualScheduler::advance(std::chrono::milliseconds duration) {
    const auto end = monotonic_ + duration;
    while (!calls_.empty() && calls_.begin()->first.first <= end) {
        // Taken out before it runs, so the call may schedule others; those due by `end` run in
        // this same loop.
        auto node = calls_.extract(calls_.begin());
        const auto due = node.key().first;
        if (due > monotonic_) {
            wall_ += std::chrono::duration_cast<Seconds>(due - monotonic_);
            monotonic_ = due;
        }
        node.mapped()();
    }
    if (end > monotonic_) {
        wall_ += std::chrono::duration_cast<Seconds>(end - monotonic_);
        monotonic_ = end;
    }
}

void ManualScheduler::runInBackground(Lane lane, QObject* receiver, std::function<void()> work,
                                      std::function<void()> done) {
    work_.push_back(Work{lane, receiver != nullptr, QPointer<QObject>(receiver), std::move(work), std::move(done)});
}

std::size_t ManualScheduler::waitingWork(Lane lane) const {
    return static_cast<std::size_t>(
        std::count_if(work_.begin(), work_.end(), [lane](const Work& work) { return work.lane == lane; }));
}

bool ManualScheduler::runBackgroundWork() {
    if (work_.empty()) return false;
    Work next = std::move(work_.front());
    work_.pop_front();
    next.work();
    // hasReceiver tells work started without a receiver from work whose receiver has died; the
    // pointer is null in both cases.
    if (!next.hasReceiver || !next.receiver.isNull()) next.done();
    return true;
}

} // namespace ostrel
