#pragma once

#include "Scheduler.h"

#include <QObject>
#include <QThreadPool>

namespace ostrel {

// The Scheduler of the running program: the system clock, Qt's precise single-shot timers on the
// main thread (monotonic), one background thread that runs work in turn, and a pool of further
// threads for long work, one each. Create it on the main thread. Destroying it drops the calls still
// waiting and waits for the work that is running.
class QtScheduler final : public QObject, public Scheduler {
    Q_OBJECT

public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    Date now() const override;

protected:
    void schedule(std::chrono::milliseconds delay, std::function<void()> call) override;
    void runInBackground(QObject* receiver, std::function<void()> work, std::function<void()> done) override;
    void runOnOwnThread(QObject* receiver, std::function<void()> work, std::function<void()> done) override;

private:
    void start(QThreadPool& pool, QObject* receiver, std::function<void()> work, std::function<void()> done);

    QThreadPool pool_;
    QThreadPool ownThreads_;
};

} // namespace ostrel
