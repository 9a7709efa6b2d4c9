#pragma once

#include "scheduling/Scheduler.h"

#include <QObject>

#include <chrono>
#include <functional>

namespace ostrel {

// Gives back to the system the memory that a burst of work freed (a picture captured, the panel's
// previews, a conversion), once the work is done: the C allocator keeps what is freed for later, and
// Qt keeps pixmaps it drew. The main loop tells it each time it goes to sleep; when the process has
// spent at least `work` of processor time since the last release, a release is set for `quiet` later,
// and set anew by as much further work. A program that is idle, or only takes its small periodic looks, thus
// never sets one and wakes for nothing. Main thread only.
class FreedMemoryRelease final : public QObject {
public:
    using ProcessorTime = std::function<std::chrono::nanoseconds()>;

    static constexpr std::chrono::milliseconds work{20};
    static constexpr std::chrono::milliseconds quiet{3000};

    // `processorTime` is the time the whole process has spent on processors; `release` gives the
    // memory back.
    FreedMemoryRelease(Scheduler& scheduler, ProcessorTime processorTime, std::function<void()> release,
                       QObject* parent = nullptr);

    // The process's processor time, and the release the program makes: Qt's pixmap cache emptied and
    // the allocator's free memory handed back.
    static std::chrono::nanoseconds processTime();
    static void releaseEverything();

    // Follows this thread's event loop: mainLoopSleeps each time it is about to sleep.
    void followEventLoop();

    // The main loop is about to sleep.
    void mainLoopSleeps();

private:
    Scheduler& scheduler_;
    ProcessorTime processorTime_;
    std::function<void()> release_;
    std::chrono::nanoseconds released_;
    std::chrono::nanoseconds set_{0};
    ScheduledTask pending_;
};

} // namespace ostrel
