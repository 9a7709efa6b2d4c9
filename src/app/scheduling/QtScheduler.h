#pragma once

#include "scheduling/Scheduler.h"

#include <QObject>

#include <array>
#include <chrono>
#include <memory>
#include <mutex>

class QThreadPool;

namespace ostrel {

// The Scheduler of the running program: the system clock, Qt's precise single-shot timers on the
// main thread (monotonic), and one thread for each lane of background work, which runs the lane's
// work in turn (the thread ends after a while without work). Create it on the main thread.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT

public:
    explicit QtScheduler(QObject* parent = nullptr);
    // Drops the calls still waiting and the results still to come. Work still running after `finish`
    // gave up on it is left to run on, and its result is dropped.
    ~QtScheduler() override;

    Date now() const override;

    // Takes no more background work and waits at most `within` for what runs or waits; false when
    // some lane has not finished by then (a task stuck in a system call), which is then left to the
    // end of the process.
    bool finish(std::chrono::milliseconds within);

protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override;
    void runInBackground(Lane lane, QObject* receiver, std::function<void()> work, std::function<void()> done) override;

private:
    // Where finished work posts its result: this scheduler while it lives.
    struct Mailbox {
        std::mutex mutex;
        QObject* target;
    };

    static constexpr std::size_t laneCount = 4;

    std::shared_ptr<Mailbox> mailbox_;
    std::array<std::unique_ptr<QThreadPool>, laneCount> lanes_;
    bool finishing_ = false;
};

} // namespace ostrel
